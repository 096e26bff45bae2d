// The demo agent: a scripted run that reads the job's inputs, "thinks", calls tools, writes a
// plan and output files, and ends with a Markdown report, the way a real engine's run reads
// on the timeline. Every step first checks that the job is still wanted.
import type { Json, Tables } from '../../backend/supabase/database.types.ts';
import { boxSolid } from './solid.ts';
import { plateDrawing, readDrawing, type DrawingFacts } from './drawings.ts';

/** The fields of a job row that a run reads. */
export type RunJob = Pick<
  Tables<'jobs'>,
  'id' | 'title' | 'instructions' | 'engine' | 'builtin_agent' | 'options'
>;

/** An event's structured details: a JSON object, as `job_events.payload` holds it. */
export type EventPayload = { [key: string]: Json | undefined };

export interface InputFile {
  name: string;
  bytes: Uint8Array;
}

export interface OutputFile {
  name: string;
  bytes: Uint8Array;
  mimeType: string;
}

export class JobCancelled extends Error {
  constructor() {
    super('the job was cancelled');
  }
}

/** What the run may do: report events, wait between steps, and stop when cancelled. */
export interface RunContext {
  event(kind: string, message: string | null, payload?: EventPayload): Promise<void>;
  /** Waits one step; throws `JobCancelled` once the job is no longer running. */
  step(): Promise<void>;
}

export interface RunResult {
  summary: string;
  outputs: OutputFile[];
}

const encoder = new TextEncoder();
const decoder = new TextDecoder();

export interface PlanEntry {
  [key: string]: Json;
  content: string;
  status: 'pending' | 'in_progress' | 'completed';
}

const PLAN_MARKS: Record<PlanEntry['status'], string> = {
  completed: '[x]',
  in_progress: '[>]',
  pending: '[ ]',
};

/** A plan as the timeline shows it (preformatted): one entry a line, marked by its state. */
export function planText(entries: readonly PlanEntry[]): string {
  return entries.map((entry) => `${PLAN_MARKS[entry.status]} ${entry.content}`).join('\n');
}

function isDrawing(name: string): boolean {
  return name.toLowerCase().endsWith('.dxf');
}

function baseName(name: string): string {
  const file = name.split('/').pop() ?? name;
  const dot = file.lastIndexOf('.');
  return (dot > 0 ? file.slice(0, dot) : file).replace(/[^A-Za-z0-9_-]+/g, '_') || 'part';
}

export class RunFailed extends Error {
  constructor(
    message: string,
    readonly code?: string,
  ) {
    super(message);
  }
}

/** The job's `options` object; any other JSON value reads as no options. */
function jobOptions(options: Json): EventPayload {
  return options !== null && typeof options === 'object' && !Array.isArray(options) ? options : {};
}

export async function runAgent(
  job: RunJob,
  inputs: InputFile[],
  ctx: RunContext,
): Promise<RunResult> {
  const engine = job.engine ?? 'claude-code';
  const options = jobOptions(job.options);
  const english = options.locale !== 'zh-CN';
  const effort = typeof options.effort === 'string' ? options.effort : null;

  await ctx.event('progress', `Downloaded ${inputs.length} input file(s)`, {
    code: 'inputs_downloaded',
    count: inputs.length,
    files: inputs.map((file) => file.name).join(', '),
  });
  await ctx.step();
  await ctx.event('log', `Started engine ${engine}`, { code: 'agent_started', agent: engine });
  if (effort) {
    await ctx.event('log', `Thinking effort: ${effort}`, { code: 'effort_set', effort });
  }
  await ctx.step();

  const drawings = inputs.filter((file) => isDrawing(file.name));
  const facts: { name: string; facts: DrawingFacts }[] = drawings.map((file) => ({
    name: file.name,
    facts: readDrawing(decoder.decode(file.bytes)),
  }));

  if (job.builtin_agent === 'talvor') {
    const archives = inputs.filter((file) => file.name.toLowerCase().endsWith('.zip'));
    if (drawings.length === 0 && archives.length === 0) {
      throw new RunFailed('No DXF drawings were found in the uploaded files.', 'no_dxf_inputs');
    }
    await ctx.event('progress', `Found ${drawings.length} DXF drawing(s)`, {
      code: 'drawings_found',
      count: drawings.length,
      files: drawings.map((file) => file.name).join(', '),
    });
  }

  await ctx.event(
    'agent_thought',
    job.builtin_agent
      ? 'The drawings define a flat part; I will check the outline and holes, then model it.'
      : `The task asks: "${job.title}". I will read the inputs first, then write the answer.`,
  );
  await ctx.step();

  const plan: PlanEntry[] = [
    { content: 'Read the input files', status: 'completed' },
    { content: 'Analyse the content', status: 'in_progress' },
    { content: 'Write the outputs and the report', status: 'pending' },
  ];
  await ctx.event('plan', planText(plan), { entries: plan });
  await ctx.step();

  const callId = `call-${job.id.slice(0, 8)}-1`;
  await ctx.event('tool_call', 'Read input files', {
    tool_call_id: callId,
    tool_kind: 'read',
    input: { paths: inputs.map((file) => file.name) },
  });
  await ctx.event('log', 'Working in Read', { code: 'step_read' });
  await ctx.step();
  await ctx.event('tool_result', 'Read input files', {
    tool_call_id: callId,
    status: 'completed',
    output: facts.map(({ name, facts: f }) => ({ name, layers: f.layers, entities: f.entities })),
  });
  await ctx.step();

  const outputs: OutputFile[] = [];
  if (job.builtin_agent === 'talvor') {
    const first = facts[0];
    const extents = first?.facts.extents;
    const width = extents ? Math.max(1, extents.maxX - extents.minX) : 100;
    const depth = extents ? Math.max(1, extents.maxY - extents.minY) : 60;
    const thickness = Math.max(2, Math.round(Math.min(width, depth) / 10));
    const name = baseName(first?.name ?? 'part');
    const writeId = `call-${job.id.slice(0, 8)}-2`;
    await ctx.event('tool_call', `Write ${name}.step`, {
      tool_call_id: writeId,
      tool_kind: 'edit',
      input: { width, depth, thickness },
    });
    await ctx.event('log', 'Writing files', { code: 'step_write' });
    await ctx.step();
    outputs.push({
      name: `${name}-review.dxf`,
      bytes: encoder.encode(plateDrawing(width, depth)),
      mimeType: 'image/vnd.dxf',
    });
    outputs.push({
      name: `models/${name}.step`,
      bytes: encoder.encode(boxSolid(name, [width, depth, thickness])),
      mimeType: 'model/step',
    });
    await ctx.event('tool_result', `Write ${name}.step`, {
      tool_call_id: writeId,
      status: 'completed',
      output: { files: outputs.map((file) => file.name) },
    });
    await ctx.event('progress', `1 STEP model(s) ready: ${name}.step`, {
      code: 'models_ready',
      count: 1,
      files: `${name}.step`,
    });
    await ctx.step();
  }

  await ctx.event(
    'agent_message',
    english
      ? `Finished **${job.title}**. The report lists what I found.`
      : `已完成 **${job.title}**，详见报告。`,
  );

  const report = reportMarkdown(job, inputs, facts, outputs, english);
  outputs.unshift({ name: 'report.md', bytes: encoder.encode(report), mimeType: 'text/markdown' });
  const summary = english
    ? `Processed ${inputs.length} input file(s) and wrote ${outputs.length} output file(s). See report.md.`
    : `处理了 ${inputs.length} 个输入文件，生成 ${outputs.length} 个输出文件，详见 report.md。`;
  return { summary, outputs };
}

function reportMarkdown(
  job: RunJob,
  inputs: InputFile[],
  facts: { name: string; facts: DrawingFacts }[],
  outputs: OutputFile[],
  english: boolean,
): string {
  const lines = [`# ${english ? 'Report' : '报告'}: ${job.title}`, ''];
  if (job.instructions.trim()) {
    lines.push(english ? '## Task' : '## 任务', '', job.instructions.trim(), '');
  }
  lines.push(english ? '## Inputs' : '## 输入文件', '');
  if (inputs.length === 0) lines.push(english ? '_No input files._' : '_没有输入文件。_');
  lines.push(...inputs.map((file) => `- \`${file.name}\` (${file.bytes.length} bytes)`), '');
  if (facts.length > 0) {
    lines.push(
      english ? '## Drawings' : '## 图纸',
      '',
      english ? '| Drawing | Layers | Entities | Size |' : '| 图纸 | 图层 | 图元 | 尺寸 |',
      '|---|---|---|---|',
      ...facts.map(({ name, facts: f }) => {
        const size = f.extents
          ? `${(f.extents.maxX - f.extents.minX).toFixed(1)} × ${(f.extents.maxY - f.extents.minY).toFixed(1)}`
          : '—';
        return `| ${name} | ${f.layers.join(', ') || '—'} | ${f.entities} | ${size} |`;
      }),
      '',
    );
  }
  if (outputs.length > 0) {
    lines.push(
      english ? '## Outputs' : '## 输出文件',
      '',
      ...outputs.map((file) => `- \`${file.name}\``),
      '',
    );
  }
  lines.push(
    english
      ? '_Written by the Corvane demo worker; no AI engine was called._'
      : '_由 Corvane 演示节点生成，未调用 AI 引擎。_',
    '',
  );
  return lines.join('\n');
}
