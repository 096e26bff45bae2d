import type { ReactNode } from 'react';

/** The padded, fading-in column every view renders into. */
export function PageContainer({ children, id }: { children?: ReactNode; id?: string }) {
  return (
    <div className="ys-page" id={id}>
      {children}
    </div>
  );
}
