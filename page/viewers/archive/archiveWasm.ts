// libarchive's WebAssembly, compiled once by the page and handed to every archive worker: a
// worker then only instantiates it, and shares the machine code the engine made and optimised
// while earlier workers ran it. Without it each fresh worker fetches and compiles the module
// again and walks the archive in the engine's least optimised code.
import wasmUrl from 'libarchive.js/src/webworker/wasm-gen/libarchive.wasm?url';

export type CompiledLibarchive = () => Promise<WebAssembly.Module | undefined>;

let compiled: Promise<WebAssembly.Module | undefined> | undefined;

async function compile(): Promise<WebAssembly.Module> {
  try {
    return await WebAssembly.compileStreaming(fetch(wasmUrl));
  } catch {
    // Streaming needs the file served as application/wasm; the bytes compile either way.
    const response = await fetch(wasmUrl);
    if (!response.ok) throw new Error(`libarchive's module answered ${response.status}`);
    return WebAssembly.compile(await response.arrayBuffer());
  }
}

/** The compiled module; none when it cannot be made here, and each worker loads its own. */
export const compiledLibarchive: CompiledLibarchive = () => {
  compiled ??= compile().catch((error: unknown) => {
    console.warn('libarchive could not be compiled on the page', error);
    return undefined;
  });
  return compiled;
};
