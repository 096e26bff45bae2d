// Generated from backend/supabase/migrations by `tsx tools/db-types/generate.ts`; do not edit.
// Row, insert and update types of every table, the remote procedures, for createClient<Database>().

export type Json = string | number | boolean | null | { [key: string]: Json | undefined } | Json[];

export type Database = {
  public: {
    Tables: {
      builtin_agents: {
        Row: {
          default_effort: string | null;
          efforts: string[] | null;
          enabled: boolean;
          id: string;
          input_extensions: string[];
          name: Json;
          sort_order: number;
          summary: Json;
        };
        Insert: {
          default_effort?: string | null;
          efforts?: string[] | null;
          enabled?: boolean;
          id: string;
          input_extensions?: string[];
          name: Json;
          sort_order?: number;
          summary?: Json;
        };
        Update: {
          default_effort?: string | null;
          efforts?: string[] | null;
          enabled?: boolean;
          id?: string;
          input_extensions?: string[];
          name?: Json;
          sort_order?: number;
          summary?: Json;
        };
        Relationships: [];
      };
      invitations: {
        Row: {
          code: string;
          created_at: string;
          expires_at: string | null;
          max_uses: number;
          note: string | null;
          revoked_at: string | null;
          uses: number;
        };
        Insert: {
          code: string;
          created_at?: string;
          expires_at?: string | null;
          max_uses?: number;
          note?: string | null;
          revoked_at?: string | null;
          uses?: number;
        };
        Update: {
          code?: string;
          created_at?: string;
          expires_at?: string | null;
          max_uses?: number;
          note?: string | null;
          revoked_at?: string | null;
          uses?: number;
        };
        Relationships: [];
      };
      job_artifacts: {
        Row: {
          created_at: string;
          id: string;
          job_id: string;
          kind: string;
          mime_type: string | null;
          name: string;
          size_bytes: number | null;
          storage_path: string;
        };
        Insert: {
          created_at?: string;
          id?: string;
          job_id: string;
          kind: string;
          mime_type?: string | null;
          name: string;
          size_bytes?: number | null;
          storage_path: string;
        };
        Update: {
          created_at?: string;
          id?: string;
          job_id?: string;
          kind?: string;
          mime_type?: string | null;
          name?: string;
          size_bytes?: number | null;
          storage_path?: string;
        };
        Relationships: [
          {
            foreignKeyName: 'job_artifacts_job_id_fkey';
            columns: ['job_id'];
            isOneToOne: false;
            referencedRelation: 'jobs';
            referencedColumns: ['id'];
          },
        ];
      };
      job_events: {
        Row: {
          created_at: string;
          id: number;
          job_id: string;
          kind: string;
          message: string | null;
          payload: Json | null;
        };
        Insert: {
          created_at?: string;
          id?: never;
          job_id: string;
          kind: string;
          message?: string | null;
          payload?: Json | null;
        };
        Update: {
          created_at?: string;
          id?: never;
          job_id?: string;
          kind?: string;
          message?: string | null;
          payload?: Json | null;
        };
        Relationships: [
          {
            foreignKeyName: 'job_events_job_id_fkey';
            columns: ['job_id'];
            isOneToOne: false;
            referencedRelation: 'jobs';
            referencedColumns: ['id'];
          },
        ];
      };
      jobs: {
        Row: {
          builtin_agent: string | null;
          created_at: string;
          engine: string | null;
          error: string | null;
          finished_at: string | null;
          id: string;
          instructions: string;
          metadata: Json;
          options: Json;
          owner_id: string;
          priority: number;
          result_summary: string | null;
          started_at: string | null;
          status: string;
          target_worker_id: string | null;
          title: string;
          worker_id: string | null;
        };
        Insert: {
          builtin_agent?: string | null;
          created_at?: string;
          engine?: string | null;
          error?: string | null;
          finished_at?: string | null;
          id?: string;
          instructions?: string;
          metadata?: Json;
          options?: Json;
          owner_id?: string;
          priority?: number;
          result_summary?: string | null;
          started_at?: string | null;
          status?: string;
          target_worker_id?: string | null;
          title: string;
          worker_id?: string | null;
        };
        Update: {
          builtin_agent?: string | null;
          created_at?: string;
          engine?: string | null;
          error?: string | null;
          finished_at?: string | null;
          id?: string;
          instructions?: string;
          metadata?: Json;
          options?: Json;
          owner_id?: string;
          priority?: number;
          result_summary?: string | null;
          started_at?: string | null;
          status?: string;
          target_worker_id?: string | null;
          title?: string;
          worker_id?: string | null;
        };
        Relationships: [
          {
            foreignKeyName: 'jobs_builtin_agent_fkey';
            columns: ['builtin_agent'];
            isOneToOne: false;
            referencedRelation: 'builtin_agents';
            referencedColumns: ['id'];
          },
          {
            foreignKeyName: 'jobs_target_worker_id_fkey';
            columns: ['target_worker_id'];
            isOneToOne: false;
            referencedRelation: 'workers';
            referencedColumns: ['id'];
          },
          {
            foreignKeyName: 'jobs_worker_id_fkey';
            columns: ['worker_id'];
            isOneToOne: false;
            referencedRelation: 'workers';
            referencedColumns: ['id'];
          },
        ];
      };
      profiles: {
        Row: {
          display_name: string | null;
          id: string;
          locale: string;
        };
        Insert: {
          display_name?: string | null;
          id: string;
          locale?: string;
        };
        Update: {
          display_name?: string | null;
          id?: string;
          locale?: string;
        };
        Relationships: [];
      };
      worker_accounts: {
        Row: {
          email: string | null;
          engine: string;
          organization: string | null;
          worker_id: string;
        };
        Insert: {
          email?: string | null;
          engine: string;
          organization?: string | null;
          worker_id: string;
        };
        Update: {
          email?: string | null;
          engine?: string;
          organization?: string | null;
          worker_id?: string;
        };
        Relationships: [
          {
            foreignKeyName: 'worker_accounts_worker_id_fkey';
            columns: ['worker_id'];
            isOneToOne: false;
            referencedRelation: 'workers';
            referencedColumns: ['id'];
          },
        ];
      };
      workers: {
        Row: {
          capabilities: Json | null;
          current_job_id: string | null;
          engine_status: Json | null;
          engines: string[];
          id: string;
          last_heartbeat_at: string | null;
          name: string;
          status: string;
          version: string | null;
        };
        Insert: {
          capabilities?: Json | null;
          current_job_id?: string | null;
          engine_status?: Json | null;
          engines?: string[];
          id: string;
          last_heartbeat_at?: string | null;
          name: string;
          status?: string;
          version?: string | null;
        };
        Update: {
          capabilities?: Json | null;
          current_job_id?: string | null;
          engine_status?: Json | null;
          engines?: string[];
          id?: string;
          last_heartbeat_at?: string | null;
          name?: string;
          status?: string;
          version?: string | null;
        };
        Relationships: [
          {
            foreignKeyName: 'workers_current_job_fk';
            columns: ['current_job_id'];
            isOneToOne: false;
            referencedRelation: 'jobs';
            referencedColumns: ['id'];
          },
        ];
      };
    };
    Views: { [_ in never]: never };
    Functions: {
      cancel_job: {
        Args: {
          p_job_id: string;
        };
        Returns: {
          builtin_agent: string | null;
          created_at: string;
          engine: string | null;
          error: string | null;
          finished_at: string | null;
          id: string;
          instructions: string;
          metadata: Json;
          options: Json;
          owner_id: string;
          priority: number;
          result_summary: string | null;
          started_at: string | null;
          status: string;
          target_worker_id: string | null;
          title: string;
          worker_id: string | null;
        };
        SetofOptions: {
          from: '*';
          to: 'jobs';
          isOneToOne: true;
          isSetofReturn: false;
        };
      };
      claim_job: {
        Args: never;
        Returns: {
          builtin_agent: string | null;
          created_at: string;
          engine: string | null;
          error: string | null;
          finished_at: string | null;
          id: string;
          instructions: string;
          metadata: Json;
          options: Json;
          owner_id: string;
          priority: number;
          result_summary: string | null;
          started_at: string | null;
          status: string;
          target_worker_id: string | null;
          title: string;
          worker_id: string | null;
        }[];
        SetofOptions: {
          from: '*';
          to: 'jobs';
          isOneToOne: false;
          isSetofReturn: true;
        };
      };
      current_worker_id: {
        Args: never;
        Returns: string;
      };
      finish_job: {
        Args: {
          p_error?: string;
          p_job_id: string;
          p_result_summary?: string;
          p_status: string;
        };
        Returns: {
          builtin_agent: string | null;
          created_at: string;
          engine: string | null;
          error: string | null;
          finished_at: string | null;
          id: string;
          instructions: string;
          metadata: Json;
          options: Json;
          owner_id: string;
          priority: number;
          result_summary: string | null;
          started_at: string | null;
          status: string;
          target_worker_id: string | null;
          title: string;
          worker_id: string | null;
        };
        SetofOptions: {
          from: '*';
          to: 'jobs';
          isOneToOne: true;
          isSetofReturn: false;
        };
      };
      invitation_valid: {
        Args: {
          p_code: string;
        };
        Returns: boolean;
      };
      is_admin: {
        Args: never;
        Returns: boolean;
      };
      start_job: {
        Args: {
          p_job_id: string;
        };
        Returns: {
          builtin_agent: string | null;
          created_at: string;
          engine: string | null;
          error: string | null;
          finished_at: string | null;
          id: string;
          instructions: string;
          metadata: Json;
          options: Json;
          owner_id: string;
          priority: number;
          result_summary: string | null;
          started_at: string | null;
          status: string;
          target_worker_id: string | null;
          title: string;
          worker_id: string | null;
        };
        SetofOptions: {
          from: '*';
          to: 'jobs';
          isOneToOne: true;
          isSetofReturn: false;
        };
      };
      submit_job: {
        Args: {
          p_job_id: string;
        };
        Returns: {
          builtin_agent: string | null;
          created_at: string;
          engine: string | null;
          error: string | null;
          finished_at: string | null;
          id: string;
          instructions: string;
          metadata: Json;
          options: Json;
          owner_id: string;
          priority: number;
          result_summary: string | null;
          started_at: string | null;
          status: string;
          target_worker_id: string | null;
          title: string;
          worker_id: string | null;
        };
        SetofOptions: {
          from: '*';
          to: 'jobs';
          isOneToOne: true;
          isSetofReturn: false;
        };
      };
    };
    Enums: { [_ in never]: never };
    CompositeTypes: { [_ in never]: never };
  };
};

type DefaultSchema = Database['public'];

/** The row of a table or view: `Tables<'jobs'>`. */
export type Tables<Name extends keyof DefaultSchema['Tables'] | keyof DefaultSchema['Views']> =
  Name extends keyof DefaultSchema['Tables']
    ? DefaultSchema['Tables'][Name]['Row']
    : Name extends keyof DefaultSchema['Views']
      ? DefaultSchema['Views'][Name]['Row']
      : never;

/** What an insert into a table may carry: `TablesInsert<'jobs'>`. */
export type TablesInsert<Name extends keyof DefaultSchema['Tables']> =
  DefaultSchema['Tables'][Name]['Insert'];

/** What an update of a table may carry: `TablesUpdate<'jobs'>`. */
export type TablesUpdate<Name extends keyof DefaultSchema['Tables']> =
  DefaultSchema['Tables'][Name]['Update'];

/** The values of an enum type. */
export type Enums<Name extends keyof DefaultSchema['Enums']> = DefaultSchema['Enums'][Name];

/** A composite type's fields. */
export type CompositeTypes<Name extends keyof DefaultSchema['CompositeTypes']> =
  DefaultSchema['CompositeTypes'][Name];
