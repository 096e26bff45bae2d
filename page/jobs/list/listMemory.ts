// What the job list remembers while the user looks at a job: the search text, and the query
// string (the filter) it was last shown with, so that coming back shows the same list.
import { atom } from 'jotai';

export const jobSearchAtom = atom('');

/** `?filter=…` or empty: the job list's own query string when it was last shown. */
export const jobListQueryAtom = atom('');

export function jobListPath(query: string): string {
  return `/jobs${query}`;
}
