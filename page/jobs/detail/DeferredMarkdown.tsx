// Markdown for timeline rows, rendered once the row comes near the visible area. Parsing
// Markdown is by far the costliest part of a row; a run with hundreds of agent messages would
// otherwise parse them all before the first paint. Until then the text shows as it is.
import { useEffect, useRef, useState } from 'react';
import { MarkdownBlock } from '../../kit/MarkdownBlock';

type Wake = () => void;

const waiting = new Map<Element, Wake>();
let observer: IntersectionObserver | null = null;

function sharedObserver(): IntersectionObserver | null {
  if (typeof IntersectionObserver === 'undefined') return null;
  observer ??= new IntersectionObserver(
    (entries) => {
      for (const entry of entries) {
        if (!entry.isIntersecting) continue;
        waiting.get(entry.target)?.();
      }
    },
    { rootMargin: '800px 0px' },
  );
  return observer;
}

export function DeferredMarkdown({ text }: { text: string }) {
  const ref = useRef<HTMLDivElement>(null);
  const [visible, setVisible] = useState(() => sharedObserver() === null);

  useEffect(() => {
    const element = ref.current;
    const shared = sharedObserver();
    if (visible || !element || !shared) return;
    waiting.set(element, () => setVisible(true));
    shared.observe(element);
    return () => {
      waiting.delete(element);
      shared.unobserve(element);
    };
  }, [visible]);

  if (visible) return <MarkdownBlock text={text} />;
  return (
    <div ref={ref} className="ys-markdown ys-markdown--pending">
      {text}
    </div>
  );
}
