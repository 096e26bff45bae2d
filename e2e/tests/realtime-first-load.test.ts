// A job detail view that opens while its job is being written: an event committed after the
// timeline's fetch read its rows, and delivered live before that fetch's answer reached the
// tab, must show. The tab's request for the events goes to the backend at once; its answer is
// held until the event has reached the tab as a change.
import { beforeAll, describe, it } from 'vitest';
import { DetailHub } from '../support/detail-hub.ts';
import { navigate, useHub } from '../support/hub.ts';
import { RealtimeTap } from '../support/realtime-tap.ts';

const hub = useHub({ signedInTab: { path: '/jobs' } });
const tap = new RealtimeTap();
const jobTopic = (jobId: string) => `realtime:corvane:job:${jobId}`;
const EVENTS_REQUEST = /\/rest\/v1\/job_events\?/;

// The tab is loaded again behind the tap, so that every realtime connection goes through it.
beforeAll(async () => {
  await tap.install(hub.page);
  await hub.page.reload();
  await hub.page.waitForSelector('#side-menu');
});

describe('a job detail view that opens while its job is written', () => {
  it('shows an event delivered while the timeline was being fetched', async () => {
    const side = new DetailHub(hub.backend);
    const job = await side.createJob(hub.seeded.admin.id, { status: 'running' });

    let markRead = () => {};
    const read = new Promise<void>((resolve) => (markRead = resolve));
    let release = () => {};
    const released = new Promise<void>((resolve) => (release = resolve));
    let held = false;
    await hub.page.route(EVENTS_REQUEST, async (route) => {
      if (held) return route.continue();
      held = true;
      const response = await route.fetch();
      markRead();
      await released;
      await route.fulfill({ response });
    });

    const joined = tap.nextJoin(jobTopic(job.id));
    await navigate(hub.page, `/jobs/${job.id}`);
    await Promise.all([read, joined]);
    const delivered = tap.nextChange(jobTopic(job.id));
    await side.event(job.id, 'log', 'Opened drawing.dxf');
    await delivered;
    release();
    await hub.page
      .locator('.ys-timeline-row', { hasText: 'Opened drawing.dxf' })
      .waitFor({ timeout: 5_000 });
    await hub.page.unroute(EVENTS_REQUEST);
  });
});
