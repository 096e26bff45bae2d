// The generated file for one schema of a running database: read, written out, formatted.
import type pg from 'pg';
import { describeSchema } from './catalog.ts';
import { formatTypeScript } from './format.ts';
import { renderDatabaseTypes } from './render.ts';

export interface TypesFileOptions {
  /** The schema to describe; `public` is what the REST API serves. */
  schema?: string;
  /** Leading comment lines. */
  header: string[];
  /** Where the file goes; chooses the formatting settings. */
  filePath: string;
}

export async function databaseTypesFile(pool: pg.Pool, options: TypesFileOptions): Promise<string> {
  const description = await describeSchema(pool, options.schema ?? 'public');
  return formatTypeScript(renderDatabaseTypes(description, options.header), options.filePath);
}
