import { describe, expect, it } from 'vitest';
import { updateEndpoints } from './endpoints';
import { bundleAddress } from './webBundles';

describe('bundleAddress', () => {
  const endpoints = updateEndpoints('https://hub.example');
  const bucket = 'https://hub.example/storage/v1/object/public/app-updates';

  it.each([
    ['a path in the bucket', 'web/corvane-web-0.3.0.zip', `${bucket}/web/corvane-web-0.3.0.zip`],
    ['a path with a leading slash', '//web/a.zip', `${bucket}/web/a.zip`],
    ['an address inside the bucket', `${bucket}/web/a.zip`, `${bucket}/web/a.zip`],
    // The shell verifies what it is handed, so a mirror elsewhere is as good as the bucket.
    [
      'an https address elsewhere',
      'https://cdn.example/corvane-web-0.3.0.zip',
      'https://cdn.example/corvane-web-0.3.0.zip',
    ],
    ['an http address, any case', 'HTTP://mirror.example/a.zip', 'http://mirror.example/a.zip'],
    [
      'another scheme, taken as a path',
      'ftp://mirror.example/a.zip',
      `${bucket}/ftp://mirror.example/a.zip`,
    ],
  ])('%s', (_, url, address) => {
    const manifest = { version: '0.3.0', url, signature: 's', nativeApi: 1 };
    expect(bundleAddress(manifest, endpoints)).toBe(address);
  });
});
