// The drawing worker: the kit's parser, with font responses converted from WOFF on arrival.
import { DxfViewer } from 'dxf-viewer';
import { woffConvertingFetch } from './woffFetch';

self.fetch = woffConvertingFetch(self.fetch.bind(self));
DxfViewer.SetupWorker();
