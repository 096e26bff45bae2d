// A real backend client whose transport answers from a script, table by table: a request can
// stay unanswered, fail as an unreachable server does, answer with rows, or be held until the
// test answers it (to order an answer against other events). Views under test get it in place
// of the page's shared client.
import { createClient, type SupabaseClient } from '@supabase/supabase-js';
import { withoutReadRetries } from '../data/client';

export const UNREACHABLE_MESSAGE = 'Failed to fetch';

/** The answer to a table's next request, given when the test calls `answer`. */
export class HeldAnswer {
  private markRequested = () => {};
  private give: (rows: readonly unknown[]) => void = () => {};
  /** Settles once the request was sent. */
  readonly requested = new Promise<void>((resolve) => (this.markRequested = resolve));
  private readonly rows = new Promise<readonly unknown[]>((resolve) => (this.give = resolve));

  answer(rows: readonly unknown[]): void {
    this.give(rows);
  }

  /** Used by the transport: notes the request and waits for the answer. */
  take(): Promise<readonly unknown[]> {
    this.markRequested();
    return this.rows;
  }
}

export type TableAnswer = 'pending' | 'unreachable' | readonly unknown[] | HeldAnswer;

export function scriptedBackend(): {
  client: SupabaseClient;
  answer(table: string, answer: TableAnswer): void;
  /** How many requests the table has had. */
  requests(table: string): number;
} {
  const answers = new Map<string, TableAnswer>();
  const counts = new Map<string, number>();
  const transport = async (input: RequestInfo | URL): Promise<Response> => {
    const url = new URL(input instanceof Request ? input.url : String(input));
    const table = url.pathname.replace(/^\/rest\/v1\//, '');
    counts.set(table, (counts.get(table) ?? 0) + 1);
    const answer = answers.get(table) ?? [];
    if (answer === 'pending') return new Promise<Response>(() => undefined);
    if (answer === 'unreachable') throw new TypeError(UNREACHABLE_MESSAGE);
    const rows = answer instanceof HeldAnswer ? await answer.take() : answer;
    return new Response(JSON.stringify(rows), {
      status: 200,
      headers: { 'content-type': 'application/json' },
    });
  };
  const client = createClient('http://backend.test', 'test-key', {
    auth: { persistSession: false, autoRefreshToken: false },
    global: { fetch: transport },
  });
  withoutReadRetries(client);
  return {
    client,
    answer: (table, answer) => answers.set(table, answer),
    requests: (table) => counts.get(table) ?? 0,
  };
}
