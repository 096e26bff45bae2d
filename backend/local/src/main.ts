// `make backend`: runs the local backend in the foreground until Ctrl-C.
//   tsx src/main.ts [--data <folder>] [--port <port>] [--seed]
// Settings: CORVANE_JWT_SECRET, CORVANE_PUBLISHABLE_KEY, CORVANE_CONFIRM_EMAIL=1,
// CORVANE_ADMIN_PASSWORD (for --seed).
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { seed } from './seed.ts';
import { startBackend } from './server.ts';

function option(name: string): string | undefined {
  const i = process.argv.indexOf(name);
  return i >= 0 ? process.argv[i + 1] : undefined;
}

const here = path.dirname(fileURLToPath(import.meta.url));
const dataDir = path.resolve(option('--data') ?? path.join(here, '..', '.data'));
const port = Number(option('--port') ?? 54421);

const backend = await startBackend({ dataDir, port });
console.log(`local backend:   ${backend.url}`);
console.log(`publishable key: ${backend.publishableKey}`);
console.log(`data folder:     ${backend.dataDir}`);
console.log(`settings:        ${backend.settingsFile}`);

if (process.argv.includes('--seed')) {
  const result = await seed(backend);
  console.log(`administrator:   ${result.admin.email}`);
  console.log(`password:        ${result.admin.password}`);
  console.log(`invitation codes: ${result.invitationCodes.join(', ')}`);
}

let stopping = false;
function shutdown(reason: string) {
  if (stopping) return;
  stopping = true;
  console.log(`local backend: stopping (${reason})`);
  void backend.stop().then(() => process.exit(0));
}
for (const signal of ['SIGINT', 'SIGTERM'] as const) process.on(signal, () => shutdown(signal));
// `tsx` runs this file in a child process of its own. When the launcher is killed outright
// (SIGKILL) nothing tells the child, which is then re-parented: it stops, and so does
// PostgreSQL, instead of running on unowned.
const launcher = process.ppid;
setInterval(() => {
  if (process.ppid !== launcher) shutdown('its launcher is gone');
}, 1000).unref();
