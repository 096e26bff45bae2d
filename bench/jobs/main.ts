// Benchmark page: installs the job list measurements on window for the runner to call.
import { installJobListBench } from './jobListBench';

installJobListBench();
document.body.dataset.ready = 'true';
