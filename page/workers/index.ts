// What the other features use of the workers feature. Jobs name their worker and built-in
// agent (job list, job detail), the dashboard counts the worker pool, and the new-job form offers
// the workers that can run an agent with their engines, usage and effort levels. Everything
// else here is the workers view's own.
export { EngineUsagePanel } from './EngineUsagePanel';
export {
  useBuiltinAgentLookup,
  useBuiltinAgents,
  useWorkerAccounts,
  useWorkerLookup,
  useWorkers,
} from './queries';
export {
  sortWorkersByStatus,
  usableEngines,
  workersForAgent,
  type WorkerAccountMap,
} from './rules';
