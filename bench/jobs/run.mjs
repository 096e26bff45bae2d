// Job list benchmarks: 500 jobs rendered against a plain HTML table of the same rows, and one
// live job update on that list against a 16 ms frame.
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { runPageBench } from '../support/page-bench.mjs';

await runPageBench({
  dir: path.dirname(fileURLToPath(import.meta.url)),
  global: 'jobListBench',
  count: 500,
  runs: 7,
  warmUp: 50,
  render: ['job_list_render', 'renderTable', 'renderPlain'],
  live: ['job_list_live_update', 'liveUpdate'],
});
