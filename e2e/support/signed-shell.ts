// A build of the shell whose updater public key is a test key made with minisign, so tests
// can sign web bundles the shell accepts. The release build never carries this key: it lives
// in its own build folder (build/e2e-signed), configured with the key as its build setting.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { repoRoot } from './paths.ts';

export const signedBuildDir = path.join(repoRoot, 'build', 'e2e-signed');
const keyDir = path.join(signedBuildDir, 'test-keys');
export const testPublicKey = path.join(keyDir, 'test.pub');
export const testSecretKey = path.join(keyDir, 'test.key');

/** Builds (incrementally) the shell with the test key; returns the binary's path. */
export function buildSignedShell(): string {
  if (!existsSync(testSecretKey)) {
    mkdirSync(keyDir, { recursive: true });
    execFileSync('minisign', ['-G', '-W', '-f', '-p', testPublicKey, '-s', testSecretKey], {
      stdio: 'ignore',
    });
  }
  const keySetting = Buffer.from(readFileSync(testPublicKey, 'utf8')).toString('base64');
  execFileSync(
    'cmake',
    [
      '-S',
      repoRoot,
      '-B',
      signedBuildDir,
      '-G',
      'Ninja',
      '-DCMAKE_BUILD_TYPE=RelWithDebInfo',
      `-DCORVANE_UPDATER_PUBLIC_KEY=${keySetting}`,
    ],
    { stdio: 'ignore' },
  );
  execFileSync('ninja', ['-C', signedBuildDir, '-j2', 'corvane'], { stdio: 'ignore' });
  return path.join(signedBuildDir, 'corvane');
}

/** Signs `file` with the test key; the trusted comment names `version`. Gives base64 of the .minisig. */
export function signWithTestKey(file: string, version: string): string {
  execFileSync(
    'minisign',
    [
      '-S',
      '-s',
      testSecretKey,
      '-m',
      file,
      '-x',
      `${file}.minisig`,
      '-t',
      `timestamp:${Math.floor(Date.now() / 1000)}\tversion:${version}`,
    ],
    { stdio: 'ignore' },
  );
  return Buffer.from(readFileSync(`${file}.minisig`, 'utf8')).toString('base64');
}
