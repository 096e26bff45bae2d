// The Emscripten factory of libarchive compiled to WebAssembly, as the libarchive.js package
// ships it; the archive reader wraps the few C functions it needs itself.
declare module 'libarchive.js/src/webworker/wasm-gen/libarchive.js' {
  export interface LibarchiveModule {
    HEAPU8: Uint8Array;
    cwrap(
      name: string,
      returns: 'number' | 'string' | null,
      args: ('number' | 'string')[],
    ): (...args: (number | string | null)[]) => unknown;
    _malloc(size: number): number;
    _free(ptr: number): void;
  }
  const createLibarchive: (overrides?: object) => Promise<LibarchiveModule>;
  export default createLibarchive;
}
