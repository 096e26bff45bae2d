// Benchmark page: installs the job list measurements on window for the runner to call.
import { installJobListBench } from '../../page/jobs/list/bench/jobListBench';

installJobListBench();
document.body.dataset.ready = 'true';
