// The two text operations the detail view's rules need, so the rules stay pure and testable:
// a look-up with placeholder values and a test whether a key exists in the current language.
export interface TextLookup {
  t(key: string, values?: Record<string, unknown>): string;
  exists(key: string): boolean;
}
