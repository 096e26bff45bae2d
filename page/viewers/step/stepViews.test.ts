import { Box3, Vector3 } from 'three';
import { describe, expect, it } from 'vitest';
import { directionBetween, easeInOutCubic, viewPlacement } from './stepViews';

describe('view placement', () => {
  it('puts the camera at 1 ÷ sin 17.5° × 1.1 from a single-point box', () => {
    const point = new Box3(new Vector3(2, 3, 4), new Vector3(2, 3, 4));
    const placement = viewPlacement(point, 'front')!;
    expect(placement.distance).toBeCloseTo((1 / Math.sin((17.5 * Math.PI) / 180)) * 1.1, 9);
    expect(placement.target.toArray()).toEqual([2, 3, 4]);
    expect(placement.direction.toArray()).toEqual([0, -1, 0]);
  });

  it('fits the bounding sphere and normalises the view direction', () => {
    const box = new Box3(new Vector3(0, 0, 0), new Vector3(6, 0, 8));
    const placement = viewPlacement(box, 'iso')!;
    expect(placement.distance).toBeCloseTo((5 / Math.sin((17.5 * Math.PI) / 180)) * 1.1, 9);
    expect(placement.direction.length()).toBeCloseTo(1, 12);
    expect(placement.target.toArray()).toEqual([3, 0, 4]);
  });

  it('has nothing to show for an empty box', () => {
    expect(viewPlacement(new Box3(), 'iso')).toBeNull();
  });
});

describe('view animation curves', () => {
  it.each([
    [0, 0],
    [0.25, 0.0625],
    [0.5, 0.5],
    [0.75, 0.9375],
    [1, 1],
  ])('eases %f to %f', (p, e) => {
    expect(easeInOutCubic(p)).toBeCloseTo(e, 12);
  });

  it('turns the direction from its start to its end along the shortest arc', () => {
    const from = new Vector3(1, 0, 0);
    const to = new Vector3(0, 1, 0);
    expect(directionBetween(from, to, 0).distanceTo(from)).toBeCloseTo(0, 12);
    expect(directionBetween(from, to, 1).distanceTo(to)).toBeCloseTo(0, 12);
    const half = directionBetween(from, to, 0.5);
    expect(half.length()).toBeCloseTo(1, 12);
    expect(half.x).toBeCloseTo(Math.SQRT1_2, 12);
    expect(half.y).toBeCloseTo(Math.SQRT1_2, 12);
  });
});
