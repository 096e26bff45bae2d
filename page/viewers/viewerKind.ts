// Which in-page viewer, if any, can show a file. Decided by the name alone (case-insensitive),
// so a job file and an archive entry follow the same rule.
export type ViewerKind = 'step' | 'dxf' | 'markdown';

export function viewerKind(name: string): ViewerKind | null {
  const lower = name.toLowerCase();
  if (lower.endsWith('.step') || lower.endsWith('.stp')) return 'step';
  if (lower.endsWith('.dxf')) return 'dxf';
  if (lower.endsWith('.md') || lower.endsWith('.markdown')) return 'markdown';
  return null;
}
