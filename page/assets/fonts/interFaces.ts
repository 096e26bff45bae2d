// Build step for the style sheets: the Inter faces are taken from @fontsource/inter as the
// package declares them, with two changes made here rather than in a copy of its declarations
// (a copy would go stale on the package's next update):
// - text waits for its face (`font-display: block`) instead of being drawn in a fall-back face
//   and redrawn once the face arrives: the faces come from the page's own server and the sign-in
//   screen's are preloaded by the document (./fontPreloadPlugin.ts), so the wait is short, and a
//   screen that changes face after its first paint is the visible fault;
// - WOFF2 only: every web view the page runs in reads it, so the WOFF copies would only be
//   files in the bundle that nothing fetches.
// Runs after the style sheets' imports are inlined and before their addresses are resolved, so
// a dropped address is never emitted.

/** The parts of a PostCSS declaration this step reads and changes. */
interface Declaration {
  prop: string;
  value: string;
}

/** The parts of a PostCSS `@font-face` rule this step reads and changes. */
interface FontFaceRule {
  walkDecls(callback: (declaration: Declaration) => void): void;
  append(declaration: Declaration): void;
}

const INTER_FAMILY = /^\s*(['"]?)Inter\1\s*$/;

/** The `src` list without its WOFF entries (a WOFF2 entry is kept: its format is 'woff2'). */
export function woff2Only(src: string): string {
  return src
    .split(/,(?![^(]*\))/)
    .map((entry) => entry.trim())
    .filter((entry) => !/format\(\s*['"]?woff['"]?\s*\)/i.test(entry))
    .join(', ');
}

/** Rewrites one `@font-face` rule in place if it declares an Inter face. */
function rewriteInterFace(rule: FontFaceRule): void {
  const declarations: Declaration[] = [];
  rule.walkDecls((declaration) => declarations.push(declaration));
  if (!declarations.some((d) => d.prop === 'font-family' && INTER_FAMILY.test(d.value))) return;
  if (!declarations.some((d) => d.prop === 'font-display')) {
    rule.append({ prop: 'font-display', value: 'block' });
  }
  for (const declaration of declarations) {
    if (declaration.prop === 'font-display') declaration.value = 'block';
    if (declaration.prop === 'src') {
      const kept = woff2Only(declaration.value);
      // A face the package ships without WOFF2 keeps its sources: no face would be worse.
      if (kept) declaration.value = kept;
    }
  }
}

/** The PostCSS plugin, for Vite's `css.postcss.plugins`. */
export function interFaces() {
  return {
    postcssPlugin: 'corvane-inter-faces',
    AtRule: { 'font-face': rewriteInterFace },
  };
}
interFaces.postcss = true as const;
