// A preference the page keeps in local storage, read without any state store: the host
// document's chooser script reads some of them before the page runs.

/** Reads a JSON-encoded preference; a missing or unreadable value gives the default. */
export function readPreference<T>(key: string, valid: (v: unknown) => v is T, fallback: T): T {
  try {
    const raw = window.localStorage.getItem(key);
    if (raw === null) return fallback;
    const value: unknown = JSON.parse(raw);
    return valid(value) ? value : fallback;
  } catch {
    return fallback;
  }
}
