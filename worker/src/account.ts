// Gives the worker an account of its own: an auth user whose app metadata binds it to one
// worker id. Only this set-up step uses the service-role key; the worker then runs as that
// account, which may touch nothing but its own row and the jobs it claims.
import { randomBytes } from 'node:crypto';
import { createClient } from '@supabase/supabase-js';
import ws from 'ws';
import type { Database } from '../../backend/supabase/database.types.ts';

export interface WorkerCredentials {
  email: string;
  password: string;
}

export function workerEmail(workerId: string): string {
  return `worker-${workerId}@corvane.local`;
}

/** Creates or resets the worker's account with a fresh random password and returns it. */
export async function provisionWorkerAccount(
  url: string,
  serviceRoleKey: string,
  workerId: string,
): Promise<WorkerCredentials> {
  const admin = createClient<Database>(url, serviceRoleKey, {
    auth: { persistSession: false, autoRefreshToken: false },
    // Node 20 has no WebSocket of its own; the admin calls never open one.
    realtime: { transport: ws as never },
  });
  const email = workerEmail(workerId);
  const password = randomBytes(24).toString('base64url');
  const appMetadata = { role: 'worker', worker_id: workerId };
  const { data: list, error: listError } = await admin.auth.admin.listUsers({ perPage: 1000 });
  if (listError) throw listError;
  const existing = list.users.find((user) => user.email === email);
  const { error } = existing
    ? await admin.auth.admin.updateUserById(existing.id, {
        password,
        app_metadata: appMetadata,
        email_confirm: true,
      })
    : await admin.auth.admin.createUser({
        email,
        password,
        email_confirm: true,
        app_metadata: appMetadata,
        user_metadata: { display_name: workerId },
      });
  if (error) throw error;
  return { email, password };
}
