import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    include: ['*.test.ts'],
    // Each test starts its own PostgreSQL cluster; the generator's runs start one each.
    testTimeout: 180_000,
    hookTimeout: 120_000,
  },
});
