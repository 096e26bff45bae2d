// Publishing a release with tools/release/publish into the app-updates bucket, and reading it
// back the way a running program does: plain GET and HEAD on the public address, from the
// page's own origin.
import { execFile, execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startTestBackend, type TestBackend } from './helpers.ts';

const repo = path.resolve(import.meta.dirname, '..', '..', '..');
const publishScript = path.join(repo, 'tools', 'release', 'publish', 'publish.sh');
const PAGE_ORIGIN = 'corvane://localhost';

let t: TestBackend;
let dir: string;
let publicBase: string;

// Asynchronous: the backend answers the script's uploads from this same process.
function publish(args: string[], key = t.backend.serviceRoleKey) {
  return new Promise<{ status: number; stderr: string }>((resolve) => {
    execFile(
      'bash',
      [publishScript, '--url', t.backend.url, ...args],
      {
        env: {
          ...process.env,
          SUPABASE_SERVICE_ROLE_KEY: key,
          CORVANE_UPDATE_KEY_FILE: path.join(dir, 'test.key'),
        },
        encoding: 'utf8',
      },
      (error, _stdout, stderr) => resolve({ status: error ? Number(error.code ?? 1) : 0, stderr }),
    );
  });
}

function verify(file: string, signatureBase64: string): string {
  const sig = `${file}.check.minisig`;
  writeFileSync(sig, Buffer.from(signatureBase64, 'base64'));
  return execFileSync('minisign', ['-V', '-p', path.join(dir, 'test.pub'), '-m', file, '-x', sig], {
    encoding: 'utf8',
  });
}

beforeAll(async () => {
  t = await startTestBackend();
  publicBase = `${t.backend.url}/storage/v1/object/public/app-updates`;
  dir = mkdtempSync(path.join(os.tmpdir(), 'corvane-publish-'));
  execFileSync(
    'minisign',
    ['-G', '-W', '-f', '-p', path.join(dir, 'test.pub'), '-s', path.join(dir, 'test.key')],
    { stdio: 'ignore' },
  );
  mkdirSync(path.join(dir, 'dist', 'assets'), { recursive: true });
  writeFileSync(path.join(dir, 'dist', 'index.html'), '<!doctype html><title>0.3.0</title>');
  writeFileSync(path.join(dir, 'dist', 'assets', 'app.js'), 'console.log(1)');
});
afterAll(async () => {
  await t?.stop();
  rmSync(dir, { recursive: true, force: true });
});

describe('publishing a release', () => {
  it('puts a signed web bundle and its manifest into the public bucket', async () => {
    const run = await publish(['--web-version', '0.3.0', '--dist', path.join(dir, 'dist')]);
    expect(run.stderr).toBe('');
    expect(run.status).toBe(0);

    const res = await fetch(`${publicBase}/web/latest.json`, { headers: { origin: PAGE_ORIGIN } });
    expect(res.status).toBe(200);
    expect(res.headers.get('access-control-allow-origin')).toMatch(/^(\*|corvane:\/\/localhost)$/);
    expect(res.headers.get('cache-control')).toBe('max-age=0');
    const manifest = (await res.json()) as Record<string, unknown>;
    expect(manifest).toEqual({
      version: '0.3.0',
      url: 'web/corvane-web-0.3.0.zip',
      signature: expect.any(String),
      nativeApi: 1,
    });

    const zip = await fetch(`${publicBase}/${String(manifest.url)}`);
    expect(zip.status).toBe(200);
    const zipFile = path.join(dir, 'fetched.zip');
    writeFileSync(zipFile, Buffer.from(await zip.arrayBuffer()));
    expect(verify(zipFile, String(manifest.signature))).toMatch(/version:0\.3\.0/);
    expect(
      execFileSync('unzip', ['-Z1', zipFile], { encoding: 'utf8' }).split('\n').sort(),
    ).toEqual(['', 'assets/app.js', 'index.html']);
  });

  it('puts signed installers and the desktop manifest there, manifest naming each platform', async () => {
    const installer = path.join(dir, 'corvane-0.2.3-linux-x86_64.run');
    writeFileSync(installer, 'installer bytes');
    const run = await publish([
      '--app-version',
      '0.2.3',
      '--installer',
      `linux-x86_64=${installer}`,
      '--notes',
      'Faster',
    ]);
    expect(run.status, run.stderr).toBe(0);
    const manifest = (await (await fetch(`${publicBase}/desktop/latest.json`)).json()) as {
      version: string;
      notes: string;
      pub_date: string;
      platforms: Record<string, { url: string; signature: string }>;
    };
    expect(manifest).toMatchObject({ version: '0.2.3', notes: 'Faster' });
    expect(manifest.pub_date).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$/);
    expect(Object.keys(manifest.platforms)).toEqual(['linux-x86_64']);
    const entry = manifest.platforms['linux-x86_64']!;
    expect(entry.url).toBe(`${publicBase}/desktop/0.2.3/corvane-0.2.3-linux-x86_64.run`);
    const fetched = await fetch(entry.url);
    expect(await fetched.text()).toBe('installer bytes');
    expect(verify(installer, entry.signature)).toMatch(/version:0\.2\.3/);
  });

  it('answers HEAD like GET, and 400 or 404 for an object that is not there', async () => {
    const head = await fetch(`${publicBase}/web/latest.json`, {
      method: 'HEAD',
      headers: { origin: PAGE_ORIGIN },
    });
    expect(head.status).toBe(200);
    expect(Number(head.headers.get('content-length'))).toBeGreaterThan(0);
    expect(head.headers.get('access-control-allow-origin')).not.toBeNull();
    for (const method of ['GET', 'HEAD']) {
      const missing = await fetch(`${publicBase}/desktop/nothing.json`, {
        method,
        headers: { origin: PAGE_ORIGIN },
      });
      expect([400, 404]).toContain(missing.status);
      expect(missing.headers.get('access-control-allow-origin'), method).not.toBeNull();
    }
  });

  it('refuses without the service-role key and leaves the published manifest alone', async () => {
    const before = await (await fetch(`${publicBase}/web/latest.json`)).text();
    const run = await publish(
      ['--web-version', '0.4.0', '--dist', path.join(dir, 'dist')],
      t.backend.anonKey,
    );
    expect(run.status).not.toBe(0);
    expect(run.stderr).toMatch(/upload of web\/corvane-web-0\.4\.0\.zip failed with status 4\d\d/);
    expect(await (await fetch(`${publicBase}/web/latest.json`)).text()).toBe(before);
  });
});
