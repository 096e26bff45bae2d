// Queries of the worker records: workers and their accounts are refetched every minute,
// built-in agents stay fresh for five minutes.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useQuery } from '@tanstack/react-query';
import { useAtomValue } from 'jotai';
import { useMemo } from 'react';
import { backend } from '../data/client';
import { isAdminAtom, userIdAtom } from '../data/session';
import { queryKeys } from '../data/keys';
import type { BuiltinAgent, Worker, WorkerAccount } from '../data/rows';
import { workerAccountKey, type WorkerAccountMap } from './rules';

export const WORKERS_REFETCH_MS = 60_000;
export const AGENTS_FRESH_MS = 300_000;

export async function fetchWorkers(client: SupabaseClient): Promise<Worker[]> {
  const { data, error } = await client.from('workers').select('*').order('name');
  if (error) throw error;
  return (data ?? []) as Worker[];
}

export async function fetchWorkerAccounts(client: SupabaseClient): Promise<WorkerAccountMap> {
  const { data, error } = await client.from('worker_accounts').select('*');
  if (error) throw error;
  const map: WorkerAccountMap = {};
  for (const account of (data ?? []) as WorkerAccount[]) {
    map[workerAccountKey(account.worker_id, account.engine)] = account;
  }
  return map;
}

export async function fetchBuiltinAgents(client: SupabaseClient): Promise<BuiltinAgent[]> {
  const { data, error } = await client.from('builtin_agents').select('*').order('sort_order');
  if (error) throw error;
  return (data ?? []) as BuiltinAgent[];
}

export function useWorkers() {
  const userId = useAtomValue(userIdAtom);
  return useQuery({
    queryKey: queryKeys.workers(),
    queryFn: () => fetchWorkers(backend()),
    enabled: userId !== null,
    refetchInterval: WORKERS_REFETCH_MS,
  });
}

/** Accounts behind each worker's engines; only administrators load them. */
export function useWorkerAccounts() {
  const isAdmin = useAtomValue(isAdminAtom);
  return useQuery({
    queryKey: queryKeys.workerAccounts(),
    queryFn: () => fetchWorkerAccounts(backend()),
    enabled: isAdmin,
    refetchInterval: WORKERS_REFETCH_MS,
  });
}

export function useBuiltinAgents() {
  const userId = useAtomValue(userIdAtom);
  return useQuery({
    queryKey: queryKeys.builtinAgents(),
    queryFn: () => fetchBuiltinAgents(backend()),
    enabled: userId !== null,
    staleTime: AGENTS_FRESH_MS,
  });
}

function byId<T extends { id: string }>(rows: readonly T[] | undefined): Map<string, T> {
  return new Map((rows ?? []).map((row) => [row.id, row]));
}

/** Built-in agents by id, for the views that show an agent's name. */
export function useBuiltinAgentLookup(): Map<string, BuiltinAgent> {
  const { data } = useBuiltinAgents();
  return useMemo(() => byId(data), [data]);
}

/** Workers by id, for the views that show a job's worker. */
export function useWorkerLookup(): Map<string, Worker> {
  const { data } = useWorkers();
  return useMemo(() => byId(data), [data]);
}
