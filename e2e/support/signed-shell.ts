// A test build of the shell: its updater public key is a test key made with minisign, so tests
// can sign web bundles and installers the shell accepts; its update downloads trust a test CA
// (for an HTTPS update server on 127.0.0.1) instead of the system store; and it can print
// straight to a file. The release build carries none of these: this one lives in its own build
// folder (build/e2e-signed), configured with them as its build settings.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, statSync } from 'node:fs';
import path from 'node:path';
import { repoRoot } from './paths.ts';

export const signedBuildDir = path.join(repoRoot, 'build', 'e2e-signed');
const releaseBuildDir = path.join(repoRoot, 'build', 'release');
const keyDir = path.join(signedBuildDir, 'test-keys');
export const testPublicKey = path.join(keyDir, 'test.pub');
export const testSecretKey = path.join(keyDir, 'test.key');
/** ca.pem, server.pem and server.key of the test CA (app_update/tests/make_test_ca.sh). */
export const testCaDir = path.join(signedBuildDir, 'test-ca');

function ensureTestCa(): void {
  const ca = path.join(testCaDir, 'ca.pem');
  // The certificates last 30 days; make new ones well before that.
  const week = 7 * 24 * 3600 * 1000;
  if (existsSync(ca) && Date.now() - statSync(ca).mtimeMs < week) return;
  execFileSync('bash', [path.join(repoRoot, 'app_update', 'tests', 'make_test_ca.sh'), testCaDir], {
    stdio: 'ignore',
  });
}

/**
 * The release build's packed page, brought up to date first: compressing the page again for
 * this build would cost most of a minute. Without a release build, this build packs its own.
 */
function packedPageTableSetting(): string {
  if (!existsSync(path.join(releaseBuildDir, 'build.ninja'))) {
    return '-UCORVANE_PACKED_PAGE_TABLE_DIR';
  }
  execFileSync('ninja', ['-C', releaseBuildDir, '-j2', 'corvane_page_table'], { stdio: 'ignore' });
  return `-DCORVANE_PACKED_PAGE_TABLE_DIR=${path.join(releaseBuildDir, 'generated', 'page_table')}`;
}

/**
 * Builds (incrementally) the shell with the test key and the test CA; returns the binary's path.
 * `appVersion` builds the same tree as another application version (a "next release"); without
 * it the program reports the project's version.
 */
export function buildSignedShell(options: { appVersion?: string } = {}): string {
  ensureTestCa();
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
      `-DCORVANE_UPDATER_TEST_CA_FILE=${path.join(testCaDir, 'ca.pem')}`,
      // Printing straight to a file (asked for by an environment variable) lets the PDF export
      // run without a print dialog; one test build serves every test that needs a test setting.
      '-DCORVANE_TEST_PRINT_TO_FILE=ON',
      options.appVersion ? `-DCORVANE_APP_VERSION=${options.appVersion}` : '-UCORVANE_APP_VERSION',
      packedPageTableSetting(),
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
