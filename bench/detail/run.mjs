// Timeline benchmarks: 2000 events rendered against a plain list of the same rows, and one
// live event appended to that timeline against a 16 ms frame.
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { runPageBench } from '../support/page-bench.mjs';

await runPageBench({
  dir: path.dirname(fileURLToPath(import.meta.url)),
  global: 'timelineBench',
  count: 2000,
  runs: 5,
  warmUp: 200,
  render: ['timeline_render', 'renderTimeline', 'renderPlain'],
  live: ['timeline_live_append', 'appendOne'],
});
