import { Loader } from '@mantine/core';
import { DragStrip } from '../frame/DragStrip';

/** Shown until the stored session has been restored (or found missing). */
export function BootScreen() {
  return (
    <>
      <DragStrip />
      <div className="ys-boot" id="boot-screen">
        <img src="./corvane-logo.svg" alt="" width={48} height={48} />
        <Loader size="md" />
      </div>
    </>
  );
}
