// Display names of the AI engines workers report; an unknown id is shown as it is.
const ENGINE_NAMES: Record<string, string> = {
  'claude-code': 'Claude Code',
  codex: 'Codex',
  'gemini-cli': 'Gemini CLI',
  opencode: 'OpenCode',
};

export function engineDisplayName(engineId: string): string {
  return ENGINE_NAMES[engineId] ?? engineId;
}
