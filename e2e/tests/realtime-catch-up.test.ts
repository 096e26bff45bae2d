// The page's live channels after the backend was restarted: whatever was written while the
// tab was cut off must show once the channels have joined again, though it never arrives as a
// change. The tab's new realtime connections are held back until the writes are done, so the
// channels are sure to join again only after them.
import { beforeAll, describe, expect, it } from 'vitest';
import { DetailHub } from '../support/detail-hub.ts';
import { navigate, useHub } from '../support/hub.ts';
import { RealtimeTap } from '../support/realtime-tap.ts';

const hub = useHub({ signedInTab: { path: '/jobs' } });

/** How long the page may take, after a channel joined again, to show what it missed. */
const CATCH_UP_MS = 2_000;

const userTopic = () => `realtime:corvane:user:${hub.seeded.admin.id}`;
const jobTopic = (jobId: string) => `realtime:corvane:job:${jobId}`;

const tap = new RealtimeTap();

// The tab is loaded again behind the tap, so that every realtime connection goes through it.
beforeAll(async () => {
  await tap.install(hub.page);
  await hub.page.reload();
  await hub.page.waitForSelector('#side-menu');
});

/** Time left of the catch-up allowance that started when the channel joined again. */
const leftOf = (rejoinedAt: number) => Math.max(1, rejoinedAt + CATCH_UP_MS - Date.now());

describe('catching up after a lost realtime connection', () => {
  it('shows the events and the final status written while the job channel was down', async () => {
    const before = new DetailHub(hub.backend);
    const job = await before.createJob(hub.seeded.admin.id, { status: 'running' });
    const joined = tap.nextJoin(jobTopic(job.id));
    await navigate(hub.page, `/jobs/${job.id}`);
    await joined;
    await before.event(job.id, 'log', 'Opened drawing.dxf');
    await hub.page.locator('.ys-timeline-row', { hasText: 'Opened drawing.dxf' }).waitFor();

    tap.hold();
    await hub.restartBackend();
    const after = new DetailHub(hub.backend);
    const missed = ['Checked 14 dimensions', 'Found 2 tolerance conflicts', 'Wrote report.md'];
    for (const message of missed) await after.event(job.id, 'log', message);
    await after.setStatus(job.id, 'succeeded');

    const rejoined = tap.nextJoin(jobTopic(job.id));
    tap.release();
    const rejoinedAt = await rejoined;
    await hub.page.waitForSelector('.ys-page-header .ys-status--succeeded', {
      timeout: leftOf(rejoinedAt),
    });
    for (const message of missed) {
      await hub.page
        .locator('.ys-timeline-row', { hasText: message })
        .waitFor({ timeout: leftOf(rejoinedAt) });
    }
    await expect(
      hub.page.locator('.ys-timeline-row', { hasText: 'Opened drawing.dxf' }).count(),
    ).resolves.toBe(1);
  });

  it('shows jobs created and finished while the user channel was down in the job list', async () => {
    const before = new DetailHub(hub.backend);
    const finishing = await before.createJob(hub.seeded.admin.id, {
      status: 'running',
      title: 'Flange check',
    });
    await navigate(hub.page, '/jobs');
    await hub.page.waitForSelector(`#job-row-${finishing.id} .ys-status--running`);

    tap.hold();
    await hub.restartBackend();
    const after = new DetailHub(hub.backend);
    await after.setStatus(finishing.id, 'failed', { error: 'worker lost' });
    const created = await after.createJob(hub.seeded.admin.id, {
      status: 'queued',
      title: 'Shaft drawing',
    });

    const rejoined = tap.nextJoin(userTopic());
    tap.release();
    const rejoinedAt = await rejoined;
    await hub.page.waitForSelector(`#job-row-${finishing.id} .ys-status--failed`, {
      timeout: leftOf(rejoinedAt),
    });
    await hub.page.waitForSelector(`#job-row-${created.id} .ys-status--queued`, {
      timeout: leftOf(rejoinedAt),
    });
  });
});
