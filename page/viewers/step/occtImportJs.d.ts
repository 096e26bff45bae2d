// The Emscripten factory of Open CASCADE's STEP import compiled to WebAssembly, as the
// occt-import-js package ships it (a CommonJS module without types).
declare module 'occt-import-js' {
  import type { StepImporter } from './stepImport';
  const occtImportJs: (overrides?: {
    locateFile?: (file: string, prefix: string) => string;
    /** The module's WebAssembly, when the caller has it: nothing is fetched then. */
    wasmBinary?: ArrayBuffer | Uint8Array;
  }) => Promise<StepImporter>;
  export default occtImportJs;
}
