// A real backend client whose transport answers from a script, table by table: a request can
// stay unanswered, fail as an unreachable server does, or answer with rows. Views under test
// get it in place of the page's shared client.
import { createClient, type SupabaseClient } from '@supabase/supabase-js';

export type TableAnswer = 'pending' | 'unreachable' | readonly unknown[];

export const UNREACHABLE_MESSAGE = 'Failed to fetch';

export function scriptedBackend(): {
  client: SupabaseClient;
  answer(table: string, answer: TableAnswer): void;
} {
  const answers = new Map<string, TableAnswer>();
  const transport = async (input: RequestInfo | URL): Promise<Response> => {
    const url = new URL(input instanceof Request ? input.url : String(input));
    const table = url.pathname.replace(/^\/rest\/v1\//, '');
    const answer = answers.get(table) ?? [];
    if (answer === 'pending') return new Promise<Response>(() => undefined);
    if (answer === 'unreachable') throw new TypeError(UNREACHABLE_MESSAGE);
    return new Response(JSON.stringify(answer), {
      status: 200,
      headers: { 'content-type': 'application/json' },
    });
  };
  const client = createClient('http://backend.test', 'test-key', {
    auth: { persistSession: false, autoRefreshToken: false },
    global: { fetch: transport },
  });
  return { client, answer: (table, answer) => answers.set(table, answer) };
}
