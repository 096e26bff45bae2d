import type { ReactNode } from 'react';

/** The padded, fading-in column every view renders into. */
export function PageContainer({
  children,
  id,
  className,
}: {
  children?: ReactNode;
  id?: string;
  className?: string;
}) {
  return (
    <div className={className ? `ys-page ${className}` : 'ys-page'} id={id}>
      {children}
    </div>
  );
}
