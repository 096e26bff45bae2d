// The kit's pill variants mapped to colours in one place.
export type PillVariant = 'neutral' | 'info' | 'primary' | 'success' | 'warning' | 'alarm';

export const PILL_COLORS: Record<PillVariant, string> = {
  neutral: 'gray',
  info: 'blue',
  primary: 'brand',
  success: 'teal',
  warning: 'yellow',
  alarm: 'red',
};
