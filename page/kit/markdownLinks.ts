// Which link targets a Markdown text may keep, and which open outside the page.
const SAFE_SCHEMES = ['http', 'https', 'irc', 'ircs', 'mailto', 'xmpp'];

function schemeOf(url: string): string | null {
  const match = /^([a-zA-Z][a-zA-Z0-9+.-]*):/.exec(url.trim());
  return match ? (match[1] ?? '').toLowerCase() : null;
}

/** Keeps relative targets and the listed schemes; empties everything else. */
export function safeLinkTarget(url: string): string {
  // A colon after a slash, question mark or hash is part of a relative path, not a scheme.
  const colon = url.indexOf(':');
  if (colon === -1) return url;
  const firstDelimiter = url.search(/[/?#]/);
  if (firstDelimiter !== -1 && firstDelimiter < colon) return url;
  const scheme = schemeOf(url);
  return scheme && SAFE_SCHEMES.includes(scheme) ? url : '';
}

/** Only web addresses leave the page; any other target does nothing when clicked. */
export function opensOutside(url: string): boolean {
  const scheme = schemeOf(url);
  return scheme === 'http' || scheme === 'https';
}
