import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    include: ['tests/**/*.test.ts'],
    testTimeout: 60_000,
    hookTimeout: 60_000,
    // Windows, browsers and backends are heavy on two cores: one file at a time.
    fileParallelism: false,
  },
});
