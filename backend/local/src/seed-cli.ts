// Seeds the backend described by `<data folder>/settings.json` (the running local
// backend by default) and prints what it created, administrator password included.
//   tsx src/seed-cli.ts [--data <folder>] [--admin-email <e-mail>]
// The password comes from CORVANE_ADMIN_PASSWORD or is generated.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { seed } from './seed.ts';

function option(name: string): string | undefined {
  const i = process.argv.indexOf(name);
  return i >= 0 ? process.argv[i + 1] : undefined;
}

const here = path.dirname(fileURLToPath(import.meta.url));
const dataDir = path.resolve(option('--data') ?? path.join(here, '..', '.data'));
const settings = JSON.parse(readFileSync(path.join(dataDir, 'settings.json'), 'utf8')) as {
  url: string;
  serviceRoleKey: string;
};
const result = await seed(settings, { adminEmail: option('--admin-email') });
console.log(`administrator:    ${result.admin.email}`);
console.log(`password:         ${result.admin.password}`);
console.log(`built-in agents:  ${result.agents.join(', ')}`);
console.log(`invitation codes: ${result.invitationCodes.join(', ')}`);
