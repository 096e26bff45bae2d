import { createStore } from 'jotai';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { createUpdateController } from './controller';
import { updateEndpoints } from './endpoints';
import { atomUpdateStore, updateStateAtom, type UpdateState } from './state';
import { startBucketServer, type BucketServer } from './testing/bucketServer';
import { builtInStatus, fakeUpdateShell } from './testing/fakeUpdateShell';

let bucket: BucketServer;
let shell: ReturnType<typeof fakeUpdateShell>;

beforeEach(async () => {
  bucket = await startBucketServer();
  shell = fakeUpdateShell();
});
afterEach(async () => {
  shell.remove();
  await bucket.close();
});

function setup({ shellPresent = true } = {}) {
  const atoms = createStore();
  const store = atomUpdateStore(atoms);
  const history: UpdateState[] = [];
  atoms.sub(updateStateAtom, () => history.push(atoms.get(updateStateAtom)));
  const controller = createUpdateController({
    store,
    endpoints: updateEndpoints(bucket.base),
    shell: shellPresent,
    now: () => 1_700_000_000_000,
  });
  return { controller, state: () => store.get(), history };
}

const bundleBytes = new Uint8Array(40_000).map((_, i) => i % 251);

function publish(manifest: Record<string, unknown>, bundle = bundleBytes) {
  bucket.objects.set('web/latest.json', { body: JSON.stringify(manifest) });
  bucket.objects.set('web/corvane-web-0.3.0.zip', { body: bundle });
}

const manifest030 = {
  version: '0.3.0',
  url: 'web/corvane-web-0.3.0.zip',
  signature: 'c2lnbmF0dXJl',
  nativeApi: 1,
};

describe('a check', () => {
  it('finds nothing when nothing is published, without asking the shell about the app', async () => {
    const { controller, state } = setup();
    await controller.check();
    expect(state()).toMatchObject({
      checking: false,
      lastChecked: 1_700_000_000_000,
      error: null,
      web: { phase: 'idle' },
      app: { phase: 'idle' },
      needsAppFor: null,
    });
    expect(bucket.requests).toEqual([
      { method: 'HEAD', path: 'desktop/latest.json' },
      { method: 'GET', path: 'web/latest.json' },
    ]);
    expect(shell.called('app_update_check')).toEqual([]);
  });

  it('downloads a newer bundle with progress and hands it to the shell as raw bytes', async () => {
    publish({
      ...manifest030,
      url: `${bucket.base}/storage/v1/object/public/app-updates/web/corvane-web-0.3.0.zip`,
    });
    const { controller, state, history } = setup();
    shell.answers.set('web_update_install', (call) => {
      shell.status = builtInStatus({ staged: call.headers!['x-version']! });
      return '0.3.0';
    });
    await controller.check();

    const [install] = shell.called('web_update_install');
    expect(install!.args).toEqual(bundleBytes);
    expect(install!.headers).toEqual({
      'x-version': '0.3.0',
      'x-native-api': '1',
      'x-signature': 'c2lnbmF0dXJl',
    });
    const downloads = history.flatMap((s) => (s.web.phase === 'downloading' ? [s.web] : []));
    expect(downloads[0]).toEqual({ phase: 'downloading', version: '0.3.0', progress: null });
    expect(downloads.at(-1)!.progress).toEqual({ downloaded: 40_000, total: 40_000 });
    expect(state().web).toEqual({ phase: 'ready', version: '0.3.0' });
    expect(state().status?.staged).toBe('0.3.0');
    expect(state().error).toBeNull();
  });

  it('reports a null total when the server sends no content-length', async () => {
    publish(manifest030);
    bucket.objects.set('web/corvane-web-0.3.0.zip', { body: bundleBytes, chunked: true });
    const { controller, history } = setup();
    await controller.check();
    const reports = history.flatMap((s) =>
      s.web.phase === 'downloading' && s.web.progress ? [s.web.progress] : [],
    );
    expect(reports.length).toBeGreaterThan(0);
    expect(reports.every((p) => p.total === null)).toBe(true);
    expect(reports.at(-1)!.downloaded).toBe(bundleBytes.length);
    expect(shell.called('web_update_install')[0]!.args).toEqual(bundleBytes);
  });

  it.each([
    ['a bundle needing a newer app', { nativeApi: 2 }, builtInStatus(), '0.3.0'],
    ['a bundle for an older app', { nativeApi: 0 }, builtInStatus(), null],
    ['the version already staged', {}, builtInStatus({ staged: '0.3.0' }), null],
    [
      'the version already active',
      {},
      builtInStatus({ webVersion: '0.3.0', fromUpdate: true }),
      null,
    ],
    ['an older version', { version: '0.2.0' }, builtInStatus(), null],
  ])('downloads nothing for %s', async (_, change, status, needsAppFor) => {
    publish({ ...manifest030, ...change });
    shell.status = status;
    const { controller, state } = setup();
    await controller.check();
    expect(shell.called('web_update_install')).toEqual([]);
    expect(bucket.requests.map((r) => r.path)).not.toContain('web/corvane-web-0.3.0.zip');
    expect(state().needsAppFor).toBe(needsAppFor);
    expect(state().error).toBeNull();
  });

  it('checks nothing while the shell runs the dev server, yet records the check', async () => {
    shell.status = builtInStatus({ dev: true });
    const { controller, state, history } = setup();
    await controller.check();
    expect(history[0]!.checking).toBe(true);
    expect(state()).toMatchObject({ checking: false, lastChecked: 1_700_000_000_000 });
    expect(bucket.requests).toEqual([]);
  });

  it('never checks for an application update in the portable edition', async () => {
    shell.status = builtInStatus({ portable: true });
    bucket.objects.set('desktop/latest.json', { body: '{}' });
    const { controller, state } = setup();
    await controller.check();
    expect(bucket.requests.map((r) => r.path)).toEqual(['web/latest.json']);
    expect(state().app).toEqual({ phase: 'idle' });
  });

  it('offers an application update the shell reports, and withdraws it when gone', async () => {
    bucket.objects.set('desktop/latest.json', { body: '{}' });
    const info = { version: '0.3.0', currentVersion: '0.2.2', notes: 'Faster', date: null };
    shell.answers.set('app_update_check', () => info);
    const { controller, state } = setup();
    await controller.check();
    expect(shell.called('app_update_check')[0]!.args).toEqual({
      endpoint: `${bucket.base}/storage/v1/object/public/app-updates/desktop/latest.json`,
    });
    expect(state().app).toEqual({ phase: 'available', info });
    shell.answers.set('app_update_check', () => null);
    await controller.check();
    expect(state().app).toEqual({ phase: 'idle' });
  });

  it('joins the app and web failures, app first, and keeps the app phase', async () => {
    bucket.objects.set('desktop/latest.json', { body: '{}' });
    bucket.objects.set('web/latest.json', { status: 500, body: 'boom' });
    const { controller, state } = setup();
    shell.answers.set('app_update_check', () => {
      throw 'invalid update URL: relative URL without a base';
    });
    await controller.check();
    expect(state().error).toBe(
      'invalid update URL: relative URL without a base; update check failed (500)',
    );
    expect(state().errorKind).toBe('other');
    expect(state()).toMatchObject({ checking: false, app: { phase: 'idle' } });
    bucket.objects.delete('web/latest.json');
    shell.answers.delete('app_update_check');
    await controller.check();
    expect(state().error).toBeNull();
  });

  it.each([
    [
      'a manifest that is not JSON',
      () => bucket.objects.set('web/latest.json', { body: '<html>' }),
      /JSON/,
    ],
    [
      'a manifest with wrong types',
      () => publish({ ...manifest030, nativeApi: '1' }),
      /^the web update manifest is malformed$/,
    ],
    [
      'a huge manifest',
      () => bucket.objects.set('web/latest.json', { body: new Uint8Array(2_000_000) }),
      /^the update manifest is too large$/,
    ],
    [
      'a huge manifest sent without a length',
      () =>
        bucket.objects.set('web/latest.json', { body: new Uint8Array(2_000_000), chunked: true }),
      /^the update manifest is too large$/,
    ],
    [
      'a bundle missing from the bucket',
      () => publish({ ...manifest030, url: 'web/missing.zip' }),
      /^download failed \(400\)$/,
    ],
    [
      'a download cut short',
      () => {
        publish(manifest030);
        bucket.objects.set('web/corvane-web-0.3.0.zip', { body: bundleBytes, announce: 50_000 });
      },
      /^(terminated|fetch failed|the download ended after \d+ of 50000 bytes)$/,
    ],
    [
      'a bundle whose decoded body is longer than announced (compressed on the way)',
      () => {
        publish(manifest030);
        bucket.objects.set('web/corvane-web-0.3.0.zip', { body: bundleBytes, gzip: true });
      },
      /^the download ended after 40000 of \d+ bytes$/,
    ],
    [
      'a bundle the shell refuses',
      () => {
        publish(manifest030);
        shell.answers.set('web_update_install', () => {
          throw 'the bundle is too large';
        });
      },
      /^the bundle is too large$/,
    ],
  ])('fails cleanly on %s', async (name, arrange, message) => {
    arrange();
    const { controller, state } = setup();
    await controller.check();
    expect(state().error).toMatch(message);
    expect(state().errorKind).not.toBeNull();
    expect(state()).toMatchObject({ checking: false, web: { phase: 'idle' } });
    const reachedShell = name === 'a bundle the shell refuses';
    expect(shell.called('web_update_install')).toHaveLength(reachedShell ? 1 : 0);
  });

  it('runs one check at a time and none outside the shell', async () => {
    const { controller } = setup();
    await Promise.all([controller.check(), controller.check()]);
    expect(shell.called('web_update_status')).toHaveLength(1);

    const outside = setup({ shellPresent: false });
    await outside.controller.check();
    expect(outside.state().lastChecked).toBeNull();
    expect(shell.called('web_update_status')).toHaveLength(1);
  });
});

describe('refreshStatus', () => {
  it('marks a bundle the shell reports as staged ready, without any check', async () => {
    shell.status = builtInStatus({ staged: '0.3.0' });
    const { controller, state } = setup();
    expect(await controller.refreshStatus()).toEqual(shell.status);
    expect(state().web).toEqual({ phase: 'ready', version: '0.3.0' });
    expect(bucket.requests).toEqual([]);
  });

  it('gives null and keeps the last status when the shell does not answer', async () => {
    const { controller, state } = setup();
    await controller.refreshStatus();
    shell.answers.set('web_update_status', () => {
      throw 'gone';
    });
    expect(await controller.refreshStatus()).toBeNull();
    expect(state().status).toEqual(builtInStatus());
  });
});

describe('installApp', () => {
  const info = { version: '0.3.0', currentVersion: '0.2.2', notes: null, date: null };

  async function withOffer() {
    bucket.objects.set('desktop/latest.json', { body: '{}' });
    shell.answers.set('app_update_check', () => info);
    const s = setup();
    await s.controller.check();
    return s;
  }

  it('relays the download progress and ends installed', async () => {
    const { controller, state, history } = await withOffer();
    shell.answers.set('app_update_install', (call, channel) => {
      expect(call.args).toMatchObject({
        endpoint: `${bucket.base}/storage/v1/object/public/app-updates/desktop/latest.json`,
      });
      channel!.onmessage({ event: 'started', data: { total: 2000 } });
      channel!.onmessage({ event: 'progress', data: { downloaded: 500 } });
      channel!.onmessage({ event: 'progress', data: { downloaded: 2000 } });
      channel!.onmessage({ event: 'finished' });
      return null;
    });
    await controller.installApp();
    const phases = history.map((s) => s.app).filter((a) => a.phase === 'downloading');
    expect(phases.map((a) => a.progress)).toEqual([
      null,
      { downloaded: 500, total: 2000 },
      { downloaded: 2000, total: 2000 },
    ]);
    expect(state().app).toEqual({ phase: 'installed', info });
  });

  it('keeps a null total when the installer size is unknown', async () => {
    const { controller, history } = await withOffer();
    shell.answers.set('app_update_install', (_, channel) => {
      channel!.onmessage({ event: 'started', data: { total: null } });
      channel!.onmessage({ event: 'progress', data: { downloaded: 10 } });
      return null;
    });
    await controller.installApp();
    const last = history.map((s) => s.app).findLast((a) => a.phase === 'downloading');
    expect(last).toMatchObject({ progress: { downloaded: 10, total: null } });
  });

  it('goes back to the offer with the failure text, and does nothing without an offer', async () => {
    const { controller, state } = await withOffer();
    shell.answers.set('app_update_install', () => {
      throw 'Download request failed with status: 500';
    });
    await controller.installApp();
    expect(state()).toMatchObject({
      app: { phase: 'available', info },
      error: 'Download request failed with status: 500',
    });

    const idle = setup();
    await idle.controller.installApp();
    expect(idle.state().app).toEqual({ phase: 'idle' });
    expect(shell.called('app_update_install')).toHaveLength(1);
  });
});
