// Benchmark page: installs the timeline measurements on window for the runner to call.
import { installTimelineBench } from './timelineBench';

installTimelineBench();
document.body.dataset.ready = 'true';
