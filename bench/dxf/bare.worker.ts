// The kit's own parser worker, as a page without our font conversion would start it.
import { DxfViewer } from 'dxf-viewer';

DxfViewer.SetupWorker();
