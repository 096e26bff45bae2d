// Which text encoding a DXF file was saved in. Files of format AC1021 and later are UTF-8;
// older ones name their legacy code page in the header.

/** Header variables are looked for only this far into the file. */
const HEADER_WINDOW = 65536;

/** `$DWGCODEPAGE` values (upper-cased) and the web decoders' labels for them. */
const CODE_PAGES: Record<string, string> = {
  ANSI_936: 'gbk',
  ANSI_950: 'big5',
  ANSI_932: 'shift_jis',
  ANSI_949: 'euc-kr',
  ANSI_874: 'windows-874',
  ANSI_1250: 'windows-1250',
  ANSI_1251: 'windows-1251',
  ANSI_1252: 'windows-1252',
  ANSI_1253: 'windows-1253',
  ANSI_1254: 'windows-1254',
  ANSI_1255: 'windows-1255',
  ANSI_1256: 'windows-1256',
  ANSI_1257: 'windows-1257',
  ANSI_1258: 'windows-1258',
};

function latin1(bytes: Uint8Array): string {
  let text = '';
  // Chunks keep the argument list of fromCharCode short.
  for (let i = 0; i < bytes.length; i += 8192) {
    text += String.fromCharCode(...bytes.subarray(i, i + 8192));
  }
  return text;
}

/** A header variable's value: its name, a group-code line, then the value line (trimmed). */
function headerValue(header: string, name: string): string | null {
  const escaped = name.replace(/\$/g, '\\$');
  const match = new RegExp(`${escaped}[ \\t]*\\r?\\n[ \\t]*\\d+[ \\t]*\\r?\\n([^\\r\\n]*)`).exec(
    header,
  );
  return match ? (match[1] ?? '').trim() : null;
}

export function detectDxfEncoding(bytes: Uint8Array): string {
  const header = latin1(bytes.subarray(0, HEADER_WINDOW));
  const version = headerValue(header, '$ACADVER');
  if (version !== null && version >= 'AC1021') return 'utf-8';
  const codePage = headerValue(header, '$DWGCODEPAGE');
  if (codePage !== null) {
    const label = CODE_PAGES[codePage.toUpperCase()];
    if (label) return label;
  }
  return 'utf-8';
}
