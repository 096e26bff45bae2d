import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { MeshRecord } from './stepProtocol';
import { StepScene, type SceneHost, type SceneRenderer } from './stepScene';
import { VIEW_ANIMATION_MS } from './stepViews';

/** A renderer that draws nothing but counts its frames; jsdom has no WebGL. */
function fakeRenderer() {
  const renderer = {
    domElement: document.createElement('canvas'),
    setPixelRatio: vi.fn(),
    setSize: vi.fn(),
    render: vi.fn(),
    dispose: vi.fn(),
    forceContextLoss: vi.fn(),
  };
  return renderer as typeof renderer & SceneRenderer;
}

/** A clock and animation frames the test advances by hand. */
function manualHost(reducedMotion = false) {
  let time = 0;
  let frames = new Map<number, () => void>();
  let next = 1;
  const host: SceneHost = {
    reducedMotion: () => reducedMotion,
    now: () => time,
    requestFrame: (callback) => {
      frames.set(next, callback);
      return next++;
    },
    cancelFrame: (handle) => frames.delete(handle),
  };
  const advance = (ms: number) => {
    time += ms;
    const due = frames;
    frames = new Map();
    for (const callback of due.values()) callback();
  };
  return { host, advance, pending: () => frames.size };
}

const box: MeshRecord = {
  name: 'box',
  color: null,
  position: new Float32Array([0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 5]),
  normal: null,
  index: new Uint32Array([0, 1, 2, 0, 2, 3]),
  faces: [],
};

let container: HTMLDivElement;
beforeEach(() => {
  container = document.createElement('div');
  document.body.append(container);
});
afterEach(() => container.remove());

const cameraDirection = (scene: StepScene) =>
  scene.camera.position.clone().sub(scene.controls.target).normalize();

describe('StepScene views', () => {
  it('does nothing for a model without meshes', () => {
    const renderer = fakeRenderer();
    const { host, pending } = manualHost();
    const scene = new StepScene(container, host, () => renderer);
    const info = scene.showModel([]);
    expect(info).toEqual({ size: [0, 0, 0], triangles: 0, parts: 0 });
    const before = scene.camera.position.clone();
    scene.setView('front', true);
    expect(scene.camera.position.equals(before)).toBe(true);
    expect(pending()).toBe(0);
    expect(container.dataset.animating).toBeUndefined();
  });

  it('animates a view over 600 ms with the animating mark, and lands exactly', () => {
    const { host, advance } = manualHost();
    const scene = new StepScene(container, host, fakeRenderer);
    scene.showModel([box]);
    const iso = cameraDirection(scene);
    scene.setView('front', true);
    expect(container.dataset.animating).toBe('true');
    advance(VIEW_ANIMATION_MS / 2);
    const midway = cameraDirection(scene);
    expect(midway.distanceTo(iso)).toBeGreaterThan(0.1);
    expect(midway.y).toBeGreaterThan(-1 + 1e-3);
    advance(VIEW_ANIMATION_MS / 2);
    expect(
      cameraDirection(scene)
        .toArray()
        .map((v) => Math.round(v * 1e9) / 1e9),
    ).toEqual([0, -1, 0]);
    expect(container.dataset.animating).toBeUndefined();
    expect(scene.animating).toBe(false);
  });

  it('starts Front during a running Fit from where the camera is', () => {
    const { host, advance } = manualHost();
    const scene = new StepScene(container, host, fakeRenderer);
    scene.showModel([box]);
    scene.setView('top', false);
    scene.setView('iso', true);
    advance(VIEW_ANIMATION_MS / 3);
    const interrupted = scene.camera.position.clone();
    scene.setView('front', true);
    // The first frame of the new animation is its start: the camera has not jumped.
    advance(0);
    expect(scene.camera.position.distanceTo(interrupted)).toBeLessThan(1e-6);
    expect(container.dataset.animating).toBe('true');
    advance(VIEW_ANIMATION_MS);
    expect(cameraDirection(scene).y).toBeCloseTo(-1, 9);
  });

  it('changes views at once when the system asks for reduced motion', () => {
    const { host, pending } = manualHost(true);
    const scene = new StepScene(container, host, fakeRenderer);
    scene.showModel([box]);
    scene.setView('right', true);
    expect(cameraDirection(scene).x).toBeCloseTo(1, 9);
    expect(pending()).toBe(0);
    expect(container.dataset.animating).toBeUndefined();
  });

  it('stops a running animation when the user starts to drag or zoom', () => {
    const { host, advance, pending } = manualHost();
    const scene = new StepScene(container, host, fakeRenderer);
    scene.showModel([box]);
    scene.setView('top', true);
    advance(100);
    const held = scene.camera.position.clone();
    scene.controls.dispatchEvent({ type: 'start' });
    expect(pending()).toBe(0);
    expect(container.dataset.animating).toBeUndefined();
    advance(1000);
    expect(scene.camera.position.equals(held)).toBe(true);
  });

  it('sets near and far from the fit distance', () => {
    const scene = new StepScene(container, manualHost().host, fakeRenderer);
    scene.showModel([box]);
    const distance = scene.camera.position.distanceTo(scene.controls.target);
    expect(scene.camera.near).toBeCloseTo(distance / 1000, 9);
    expect(scene.camera.far).toBeCloseTo(distance * 100, 6);
    expect(scene.camera.up.toArray()).toEqual([0, 0, 1]);
  });
});

describe('StepScene drawing and teardown', () => {
  it('draws on changes only and hides the edges on request', () => {
    const renderer = fakeRenderer();
    const scene = new StepScene(container, manualHost().host, () => renderer);
    scene.showModel([box]);
    renderer.render.mockClear();
    scene.setEdges(false);
    expect(renderer.render).toHaveBeenCalledTimes(1);
    const [drawn] = renderer.render.mock.calls[0]!;
    const edges: { visible: boolean }[] = [];
    drawn.traverse((o: { userData: { edges?: boolean }; visible: boolean }) => {
      if (o.userData.edges) edges.push(o);
    });
    expect(edges.map((e) => e.visible)).toEqual([false]);
  });

  it('releases geometries, materials, controls and the renderer and removes the canvas', () => {
    const renderer = fakeRenderer();
    const { host, advance, pending } = manualHost();
    const scene = new StepScene(container, host, () => renderer);
    scene.showModel([
      { ...box, color: [1, 0, 0], faces: [{ first: 0, last: 1, color: [0, 1, 0] }] },
    ]);
    const disposed: string[] = [];
    const [drawn] = renderer.render.mock.calls[0]!;
    drawn.traverse(
      (o: {
        geometry?: { addEventListener: typeof container.addEventListener };
        material?: unknown;
      }) => {
        o.geometry?.addEventListener('dispose', () => disposed.push('geometry'));
        const materials = Array.isArray(o.material) ? o.material : o.material ? [o.material] : [];
        for (const m of materials) m.addEventListener('dispose', () => disposed.push('material'));
      },
    );
    const controlsDispose = vi.spyOn(scene.controls, 'dispose');
    scene.setView('front', true);
    scene.dispose();
    expect(disposed.sort()).toEqual(['geometry', 'geometry', 'material', 'material', 'material']);
    expect(controlsDispose).toHaveBeenCalled();
    expect(renderer.dispose).toHaveBeenCalled();
    expect(container.querySelector('canvas')).toBeNull();
    expect(pending()).toBe(0);
    advance(1000);
    expect(container.dataset.animating).toBeUndefined();
  });
});
