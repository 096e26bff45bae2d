// The preset views and their animation: where the camera goes for a view of the model's box,
// the ease of the move, and the turn of the viewing direction along the shortest arc.
import { Box3, Quaternion, Sphere, Vector3 } from 'three';

export type ViewName = 'iso' | 'front' | 'top' | 'right';

/** Camera offset from the target per view (normalised when used); Z is up. */
export const VIEW_DIRECTIONS: Record<ViewName, [number, number, number]> = {
  iso: [1, -1, 0.8],
  front: [0, -1, 0],
  // Straight down would make the up vector degenerate; a hair of tilt keeps it defined.
  top: [0, -0.0001, 1],
  right: [1, 0, 0],
};

export const FIELD_OF_VIEW_DEGREES = 35;
export const FIT_MARGIN = 1.1;
export const VIEW_ANIMATION_MS = 600;

export interface ViewPlacement {
  target: Vector3;
  direction: Vector3;
  distance: number;
}

/** Where the camera goes to show the whole box from a view; null for an empty box. */
export function viewPlacement(
  box: Box3,
  view: ViewName,
  fovDegrees = FIELD_OF_VIEW_DEGREES,
): ViewPlacement | null {
  if (box.isEmpty()) return null;
  const sphere = box.getBoundingSphere(new Sphere());
  const radius = sphere.radius > 0 ? sphere.radius : 1;
  const halfFov = ((fovDegrees / 2) * Math.PI) / 180;
  return {
    target: sphere.center.clone(),
    direction: new Vector3(...VIEW_DIRECTIONS[view]).normalize(),
    distance: (radius / Math.sin(halfFov)) * FIT_MARGIN,
  };
}

/** Cubic ease-in-out of a progress from 0 to 1. */
export function easeInOutCubic(p: number): number {
  return p < 0.5 ? 4 * p * p * p : 1 - (-2 * p + 2) ** 3 / 2;
}

/**
 * The direction part way (by `e`, 0 to 1) along the turn that carries `from` onto `to`; both
 * unit vectors.
 */
export function directionBetween(from: Vector3, to: Vector3, e: number): Vector3 {
  const turn = new Quaternion().setFromUnitVectors(from, to);
  const partial = new Quaternion().slerp(turn, e);
  return from.clone().applyQuaternion(partial);
}
