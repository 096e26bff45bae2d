// The shell's command table and the page's must name the same commands, with the same origin
// and the same answer to "may the page call it": the page's types are only as good as that.
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { commandTable } from '../../page/shell/commands.ts';
import { shellBinary } from '../support/paths.ts';

interface NativeCommand {
  name: string;
  runs: 'main_thread' | 'task_pool';
  origin: 'own' | 'built_in';
  allowed: boolean;
}

function nativeTable(): NativeCommand[] {
  const dump = path.join(path.dirname(shellBinary), 'corvane_command_table');
  return JSON.parse(execFileSync(dump, { encoding: 'utf8' })) as NativeCommand[];
}

describe('command tables', () => {
  it('the page and the shell list the same commands with the same origin and access', () => {
    const native = nativeTable().map(({ name, origin, allowed }) => ({ name, origin, allowed }));
    expect(commandTable()).toEqual(native);
  });

  it('the program’s own commands run where they must: network work off the main thread', () => {
    const runs = Object.fromEntries(
      nativeTable()
        .filter((c) => c.origin === 'own')
        .map((c) => [c.name, c.runs]),
    );
    expect(runs).toEqual({
      app_restart: 'main_thread',
      app_update_check: 'task_pool',
      app_update_install: 'task_pool',
      export_pdf: 'main_thread',
      web_update_apply: 'main_thread',
      web_update_confirm: 'main_thread',
      web_update_install: 'main_thread',
      web_update_reset: 'main_thread',
      web_update_status: 'main_thread',
    });
  });
});
