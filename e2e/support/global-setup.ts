// Runs once before the test files: builds the test page that the browser tests share.
import type { TestProject } from 'vitest/node';
import { buildTestPage, testPageDir } from './test-page.ts';

export default async function setup(project: TestProject): Promise<void> {
  await buildTestPage();
  project.provide('testPageDir', testPageDir);
}
