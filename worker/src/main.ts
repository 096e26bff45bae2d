// Starts the demo worker against a hub.
//   tsx src/main.ts [--settings <backend settings.json>] [--url <url> --key <publishable key>]
//                   [--service-role-key <key> | --email <e-mail> (password in CORVANE_WORKER_PASSWORD)]
//                   [--worker-id demo-worker] [--name "Demo worker"] [--step-ms 900]
// With the local backend's settings file (the default) the worker provisions its own account
// with the service-role key and then runs as that account.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { provisionWorkerAccount } from './account.ts';
import { startWorker } from './worker.ts';

function option(name: string): string | undefined {
  const i = process.argv.indexOf(name);
  return i >= 0 ? process.argv[i + 1] : undefined;
}

const here = path.dirname(fileURLToPath(import.meta.url));
const settingsFile =
  option('--settings') ??
  path.resolve(here, '..', '..', 'backend', 'local', '.data', 'settings.json');

interface Settings {
  url?: string;
  anonKey?: string;
  serviceRoleKey?: string;
}

function readSettings(): Settings {
  try {
    return JSON.parse(readFileSync(settingsFile, 'utf8')) as Settings;
  } catch {
    return {};
  }
}

const settings = readSettings();
const url = option('--url') ?? settings.url;
const anonKey = option('--key') ?? settings.anonKey;
const serviceRoleKey = option('--service-role-key') ?? settings.serviceRoleKey;
const workerId = option('--worker-id') ?? 'demo-worker';
const name = option('--name') ?? 'Demo worker';
const stepMs = Number(option('--step-ms') ?? 900);

if (!url || !anonKey) {
  console.error(
    `worker: no backend given (--url and --key, or a settings file at ${settingsFile})`,
  );
  process.exit(2);
}

let credentials: { email: string; password: string };
const email = option('--email');
if (email) {
  const password = process.env.CORVANE_WORKER_PASSWORD;
  if (!password) {
    console.error('worker: --email needs the password in CORVANE_WORKER_PASSWORD');
    process.exit(2);
  }
  credentials = { email, password };
} else if (serviceRoleKey) {
  credentials = await provisionWorkerAccount(url, serviceRoleKey, workerId);
} else {
  console.error('worker: give --email (a worker account) or a service-role key to provision one');
  process.exit(2);
}

const worker = await startWorker({ url, anonKey, ...credentials, workerId, name, stepMs });
console.log(`worker ${workerId}: running against ${url}`);

let stopping = false;
for (const signal of ['SIGINT', 'SIGTERM'] as const) {
  process.on(signal, () => {
    if (stopping) return;
    stopping = true;
    void worker.stop().then(() => process.exit(0));
  });
}
