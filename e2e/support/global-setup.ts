// Runs once before the test files: builds the test page that the browser tests share, and the
// test build of the shell that the shell tests share. Building here, outside any test's time
// limit, keeps a slow build on a busy machine from failing the first shell test that needs it;
// the tests' own calls then find it up to date.
import type { TestProject } from 'vitest/node';
import { buildSignedShell } from './signed-shell.ts';
import { buildTestPage, testPageDir } from './test-page.ts';

export default async function setup(project: TestProject): Promise<void> {
  await buildTestPage();
  buildSignedShell();
  project.provide('testPageDir', testPageDir);
}
