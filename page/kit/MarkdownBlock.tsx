// Renders a text as GitHub-flavoured Markdown. Raw HTML stays literal text, unsafe link
// targets are dropped, and links never navigate the page itself.
import type { MouseEvent } from 'react';
import ReactMarkdown, { type Components } from 'react-markdown';
import remarkGfm from 'remark-gfm';
import { openExternal } from '../shell/opener';
import { opensOutside, safeLinkTarget } from './markdownLinks';

const components: Components = {
  a: ({ href, children, title }) => {
    const onClick = (event: MouseEvent<HTMLAnchorElement>) => {
      event.preventDefault();
      if (href && opensOutside(href)) openExternal(href);
    };
    return (
      <a title={title} href={href || undefined} onClick={onClick} rel="noopener noreferrer">
        {children}
      </a>
    );
  },
};

export function MarkdownBlock({ text, className }: { text: string; className?: string }) {
  return (
    <div className={['ys-markdown', className].filter(Boolean).join(' ')}>
      <ReactMarkdown
        remarkPlugins={[remarkGfm]}
        skipHtml={false}
        urlTransform={safeLinkTarget}
        components={components}
      >
        {text}
      </ReactMarkdown>
    </div>
  );
}
