// Sign-in under attack: refusals that do not tell whether an account exists, failure limits
// that hold under concurrency and do not lock the owner out, and a flood of wrong passwords
// from many addresses that does not slow down or refuse anyone else. Each test plays its
// clients from loopback addresses of its own (127.0.<group>.n).
import { spawn } from 'node:child_process';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startTestBackend, type TestBackend } from './helpers.ts';
import { loopback, median, requestFrom, type Answer } from './loopback.ts';

const PASSWORD = 'the right password';
const WRONG = 'a wrong password';
/** The hard limit per (account, address) and the softer one per account, set below. */
const PER_ACCOUNT_ADDRESS = 5;
const PER_ACCOUNT = 12;

let t: TestBackend;
beforeAll(async () => {
  t = await startTestBackend({
    rateLimits: {
      failedSignInPerAccountAddress: { burst: PER_ACCOUNT_ADDRESS, perHour: 1 },
      failedSignInPerAccount: { burst: PER_ACCOUNT, perHour: 1 },
      refusalPauseMs: 300,
    },
  });
});
afterAll(async () => t?.stop());

let accounts = 0;
async function account(on: TestBackend, name: string): Promise<string> {
  const email = `${name}-${++accounts}@example.test`;
  const { error } = await on.service.auth.admin.createUser({
    email,
    password: PASSWORD,
    email_confirm: true,
    user_metadata: { invite_code: await on.newCode() },
  });
  if (error) throw error;
  return email;
}

function signInTo(on: TestBackend, from: string, email: string, password: string) {
  return requestFrom(from, `${on.backend.url}/auth/v1/token?grant_type=password`, {
    method: 'POST',
    headers: { apikey: on.backend.anonKey },
    body: { email, password },
  });
}

const signIn = (from: string, email: string, password: string) =>
  signInTo(t, from, email, password);

function signUp(from: string, email: string, inviteCode: string): Promise<Answer> {
  return requestFrom(from, `${t.backend.url}/auth/v1/signup`, {
    method: 'POST',
    headers: { apikey: t.backend.anonKey },
    body: { email, password: PASSWORD, data: { invite_code: inviteCode } },
  });
}

const RATE_LIMITED = {
  status: 429,
  body: expect.objectContaining({
    error_code: 'over_request_rate_limit',
    msg: 'Request rate limit reached',
  }),
};

describe('refusals take as long whether or not the e-mail has an account', () => {
  it('wrong password vs unknown e-mail, sign-up with a taken vs a new e-mail', async () => {
    const known = await account(t, 'timing');
    const TRIES = 11;
    // Each try from an address of its own, so that no failure limit answers instead.
    let next = 0;
    const from = () => loopback(1, ++next);
    const cases = [
      {
        name: 'sign-in with a wrong password',
        exists: () => signIn(from(), known, WRONG),
        absent: (i: number) => signIn(from(), `nobody-${i}@example.test`, WRONG),
        statuses: [400, 400],
      },
      {
        name: 'sign-up with an invalid invitation code',
        exists: () => signUp(from(), known, 'NOSUCHCODE'),
        absent: (i: number) => signUp(from(), `newcomer-${i}@example.test`, 'NOSUCHCODE'),
        statuses: [422, 400],
      },
    ];
    for (const c of cases) {
      // warm-up: connections and code paths
      await c.exists();
      await c.absent(-1);
      const exists: number[] = [];
      const absent: number[] = [];
      const statuses = new Set<string>();
      // interleaved, so that load on the machine falls on both alike
      for (let i = 0; i < TRIES; i++) {
        const a = await c.exists();
        const b = await c.absent(i);
        exists.push(a.ms);
        absent.push(b.ms);
        statuses.add(`${a.status},${b.status}`);
      }
      const [mExists, mAbsent] = [median(exists), median(absent)];
      const ratio = Math.max(mExists, mAbsent) / Math.min(mExists, mAbsent);
      console.log(
        `${c.name}: median ${mExists.toFixed(1)} ms (account) vs ${mAbsent.toFixed(1)} ms (none)`,
      );
      expect(ratio, c.name).toBeLessThan(1.5);
      expect({ case: c.name, statuses: [...statuses] }).toEqual({
        case: c.name,
        statuses: [c.statuses.join(',')],
      });
    }
  });
});

describe('failed sign-ins are counted before the password is checked', () => {
  it.each([
    { target: 'an account', concurrent: 20, email: () => account(t, 'burst') },
    { target: 'an unknown e-mail', concurrent: 30, email: async () => 'nobody@example.test' },
  ])('$concurrent concurrent wrong passwords on $target: only the limit is checked', async (c) => {
    const email = await c.email();
    const from = loopback(2, c.concurrent);
    const answers = await Promise.all(
      Array.from({ length: c.concurrent }, () => signIn(from, email, WRONG)),
    );
    const statuses = answers.map((a) => a.status).sort();
    expect(statuses).toEqual([
      ...Array<number>(PER_ACCOUNT_ADDRESS).fill(400),
      ...Array<number>(c.concurrent - PER_ACCOUNT_ADDRESS).fill(429),
    ]);
    expect(answers.find((a) => a.status === 429)).toMatchObject(RATE_LIMITED);
    expect(await signIn(from, email, PASSWORD)).toMatchObject(RATE_LIMITED);
  });
});

describe('a known e-mail does not let others lock its owner out', () => {
  it('the hard limit holds per address; past the softer one, only clean addresses may try', async () => {
    const email = await account(t, 'owner');
    // [address, password, expected status], in order
    const steps: [string, string, number][] = [
      ...Array.from({ length: PER_ACCOUNT_ADDRESS }, (): [string, string, number] => [
        'A',
        WRONG,
        400,
      ]),
      ['A', PASSWORD, 429], // the hard limit of (account, A)
      ['B', PASSWORD, 200], // the owner elsewhere
      ['B', WRONG, 400],
      ...Array.from({ length: 5 }, (): [string, string, number] => ['C', WRONG, 400]),
      ['D', WRONG, 400], // 5 + 1 + 5 + 1 failures on the account: its softer limit
      ['B', WRONG, 429], // an address with a recent failure, under its own hard limit
      ['D', PASSWORD, 429],
      ['E', PASSWORD, 200], // an address with no recent failure gets through
      ['F', WRONG, 400], // and so does one guess from a fresh address
      ['F', WRONG, 429],
    ];
    const seen: [string, string, number][] = [];
    for (const [who, password, status] of steps) {
      const answer = await signIn(loopback(5, who.charCodeAt(0)), email, password);
      seen.push([who, password, answer.status]);
      if (answer.status === 429) expect(answer).toMatchObject(RATE_LIMITED);
      if (status !== answer.status) break;
    }
    expect(seen).toEqual(steps.slice(0, seen.length));
    expect(seen.length).toBe(steps.length);
  });
});

describe('a flood of wrong passwords from many addresses', () => {
  const ATTACKERS = 20;
  const TRIES = 5;
  /** Password hashes computed at once (the most the default allows). */
  const HASH_WIDTH = 2;

  // A backend of its own whose failure limits never stop the flood: every guess is checked,
  // and it is the hashing queue that must keep the user's sign-in going.
  let f: TestBackend;
  /** A signed-in user's token, and when each of its jobs' inserts came through realtime. */
  let writer: { token: string; delivered: Map<string, number> };
  beforeAll(async () => {
    const roomy = { burst: 100_000, perHour: 1 };
    f = await startTestBackend({
      rateLimits: {
        failedSignInPerAccountAddress: roomy,
        failedSignInPerAccount: roomy,
        concurrentHashes: HASH_WIDTH,
        hashQueue: 12,
      },
    });
    const { client, id } = await f.user('writer');
    const delivered = new Map<string, number>();
    await new Promise<void>((resolve, reject) =>
      client
        .channel(`corvane:user:${id}`)
        .on(
          'postgres_changes',
          { event: 'INSERT', schema: 'public', table: 'jobs', filter: `owner_id=eq.${id}` },
          (p) => delivered.set(String(p.new.title), Date.now()),
        )
        .subscribe((status, err) => {
          if (status === 'SUBSCRIBED') resolve();
          else if (status !== 'CLOSED') reject(err ?? new Error(status));
        }),
    );
    writer = { token: (await client.auth.getSession()).data.session!.access_token, delivered };
  });
  afterAll(async () => f?.stop());

  let written = 0;
  /** A job inserted through REST; resolves with the answer and how long realtime took. */
  async function writeJob(from: string) {
    const title = `job ${++written}`;
    const answer = await requestFrom(from, `${f.backend.url}/rest/v1/jobs`, {
      method: 'POST',
      headers: { apikey: f.backend.anonKey, authorization: `Bearer ${writer.token}` },
      body: { title },
    });
    while (!writer.delivered.has(title)) await new Promise((r) => setTimeout(r, 5));
    return { answer, realtimeMs: writer.delivered.get(title)! - answer.sentAt };
  }

  /** The user's sign-ins, each followed by a job written through REST and seen in realtime. */
  async function userTries(from: string, email: string) {
    const signIns: Answer[] = [];
    const writes: Answer[] = [];
    const realtimeMs: number[] = [];
    for (let i = 0; i < TRIES; i++) {
      signIns.push(await signInTo(f, from, email, PASSWORD));
      const { answer, realtimeMs: ms } = await writeJob(from);
      writes.push(answer);
      realtimeMs.push(ms);
    }
    return { signIns, writes, realtimeMs };
  }

  /** Starts the flood in a process of its own; resolves once every attacker has failed. */
  async function startFlood(group: number, target: string) {
    const here = path.dirname(fileURLToPath(import.meta.url));
    const child = spawn(
      process.execPath,
      [
        path.join(here, 'fixtures', 'sign-in-flood.mjs'),
        f.backend.url,
        f.backend.anonKey,
        String(group),
        String(ATTACKERS),
        target,
      ],
      { stdio: ['pipe', 'pipe', 'inherit'] },
    );
    const output = createInterface({ input: child.stdout! })[Symbol.asyncIterator]();
    const on = await output.next();
    if (on.value !== 'on') throw new Error(`the flood did not start: ${String(on.value)}`);
    return {
      /** Stops the flood; resolves with its answers' statuses and when its passwords were checked. */
      async stop() {
        child.stdin!.end();
        const { value } = await output.next();
        return JSON.parse(String(value)) as { counts: object; checkedAt: number[] };
      },
    };
  }

  // Time on a loaded machine says little, so the measure of waiting is how many of the
  // flood's passwords were checked while the user's sign-in was under way: those that
  // were being checked when it came (the queue's width) and those checked beside its own,
  // not the whole line.
  it.each([
    { name: 'on another account', own: false },
    { name: 'on the user’s own account', own: true },
  ])('$name neither refuses nor holds up a user’s sign-in, nor REST and realtime', async (c) => {
    const email = await account(f, 'user');
    const from = loopback(4, c.own ? 2 : 1);
    const before = await userTries(from, email);
    const target = c.own ? email : await account(f, 'victim');
    const attack = await startFlood(c.own ? 6 : 3, target);
    const during = await userTries(from, email);
    const { counts, checkedAt } = await attack.stop();

    const checkedMeanwhile = during.signIns.map(
      (a) => checkedAt.filter((at) => at > a.sentAt && at < a.answeredAt).length,
    );
    const report = {
      signInMs: [median(before.signIns.map((a) => a.ms)), median(during.signIns.map((a) => a.ms))],
      restMs: [median(before.writes.map((a) => a.ms)), median(during.writes.map((a) => a.ms))],
      realtimeMs: [median(before.realtimeMs), median(during.realtimeMs)],
      checkedMeanwhile,
      counts,
    };
    console.log(`flood ${c.name}: ${JSON.stringify(report)}`);
    expect(during.signIns.map((a) => a.status)).toEqual(Array<number>(TRIES).fill(200));
    expect(during.writes.map((a) => a.status)).toEqual(Array<number>(TRIES).fill(201));
    expect(median(checkedMeanwhile)).toBeLessThanOrEqual(2 * HASH_WIDTH + 1);
    // REST and realtime wait on no hash; what they lose is CPU to the flood (generous for a
    // loaded machine)
    expect(report.restMs[1]).toBeLessThan(5 * report.restMs[0]! + 250);
    expect(report.realtimeMs[1]).toBeLessThan(5 * report.realtimeMs[0]! + 250);
  });
});
