// A plain-text excerpt of a job's Markdown instructions for the table's sub-line.
const MAX_EXCERPT = 120;

export function instructionsExcerpt(markdown: string | null | undefined): string {
  if (!markdown) return '';
  let text = markdown
    .replace(/^```[^\n]*\n[\s\S]*?^```[^\n]*$/gm, ' ')
    .replace(/!\[[^\]]*\]\([^)]*\)/g, ' ')
    .replace(/\[([^\]]*)\]\([^)]*\)/g, '$1');
  text = text
    .split('\n')
    .map((line) => line.replace(/^ {0,3}(?:#{1,6} |> ?|[-*+] |\d+\. )/, ''))
    .join('\n');
  text = text
    .replace(/\*\*|__|~~|`|\*|_/g, '')
    .replace(/\s+/g, ' ')
    .trim();
  if (text.length <= MAX_EXCERPT) return text;
  return `${text.slice(0, MAX_EXCERPT).trimEnd()}…`;
}
