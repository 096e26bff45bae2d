import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    include: ['tests/**/*.test.ts'],
    // The test build of the page, made once for every file that opens it in a browser.
    globalSetup: ['./support/global-setup.ts'],
    testTimeout: 60_000,
    hookTimeout: 60_000,
    // Windows, browsers and backends are heavy on two cores: one file at a time.
    fileParallelism: false,
  },
});
