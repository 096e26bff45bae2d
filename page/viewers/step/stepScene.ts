// The 3D view of one model: renderer, lights, camera and orbit controls over a container,
// drawn only when something changed (controls, size, a view animation's frame, the edges
// switch), never in a loop.
import {
  Box3,
  DirectionalLight,
  HemisphereLight,
  PerspectiveCamera,
  Scene,
  Vector3,
  WebGLRenderer,
  type Group,
} from 'three';
import { OrbitControls } from 'three/examples/jsm/controls/OrbitControls.js';
import { buildModel, disposeModel, isEdges } from './stepModel';
import type { MeshRecord } from './stepProtocol';
import {
  directionBetween,
  easeInOutCubic,
  FIELD_OF_VIEW_DEGREES,
  VIEW_ANIMATION_MS,
  viewPlacement,
  type ViewName,
  type ViewPlacement,
} from './stepViews';

export interface ModelInfo {
  size: [number, number, number];
  triangles: number;
  parts: number;
}

/** What the scene needs of its surroundings; tests give their own clock and frames. */
export interface SceneHost {
  reducedMotion(): boolean;
  now(): number;
  requestFrame(callback: () => void): number;
  cancelFrame(handle: number): void;
}

export const browserHost: SceneHost = {
  reducedMotion: () => window.matchMedia?.('(prefers-reduced-motion: reduce)').matches ?? false,
  now: () => performance.now(),
  requestFrame: (callback) => requestAnimationFrame(callback),
  cancelFrame: (handle) => cancelAnimationFrame(handle),
};

/** The parts of a renderer the scene uses; tests substitute one that draws nothing. */
export type SceneRenderer = Pick<
  WebGLRenderer,
  'domElement' | 'setPixelRatio' | 'setSize' | 'render' | 'dispose' | 'forceContextLoss'
>;

const createRenderer = (): SceneRenderer => new WebGLRenderer({ antialias: true, alpha: true });

export class StepScene {
  readonly camera = new PerspectiveCamera(FIELD_OF_VIEW_DEGREES, 1, 0.1, 10_000_000);
  readonly controls: OrbitControls;
  private readonly scene = new Scene();
  private readonly renderer: SceneRenderer;
  private readonly resizeWatch: ResizeObserver | null;
  private model: Group | null = null;
  private box = new Box3();
  private animation: number | null = null;

  constructor(
    private readonly container: HTMLElement,
    private readonly host: SceneHost = browserHost,
    makeRenderer: () => SceneRenderer = createRenderer,
  ) {
    this.renderer = makeRenderer();
    this.renderer.setPixelRatio(window.devicePixelRatio || 1);
    this.renderer.setSize(Math.max(1, container.clientWidth), Math.max(1, container.clientHeight));
    container.appendChild(this.renderer.domElement);

    this.scene.add(new HemisphereLight(0xffffff, 0x444a55, 1.6));
    const light = new DirectionalLight(0xffffff, 1.8);
    light.position.set(1, 1, 2);
    // The light follows the camera: it shines from above its right shoulder onto the view.
    this.camera.add(light, light.target);
    this.camera.up.set(0, 0, 1);
    this.scene.add(this.camera);

    this.controls = new OrbitControls(this.camera, this.renderer.domElement);
    this.controls.enableDamping = false;
    this.controls.addEventListener('change', this.render);
    // A drag or a zoom takes the camera over from a running view animation.
    this.controls.addEventListener('start', this.stopAnimation);

    this.resizeWatch =
      typeof ResizeObserver === 'undefined'
        ? null
        : new ResizeObserver(() => this.fitToContainer());
    this.resizeWatch?.observe(container);
  }

  readonly render = () => {
    this.renderer.render(this.scene, this.camera);
  };

  /** Matches the drawing to the container's size, when it has one. */
  fitToContainer(): void {
    const width = this.container.clientWidth;
    const height = this.container.clientHeight;
    if (width === 0 || height === 0) return;
    this.renderer.setSize(width, height);
    this.camera.aspect = width / height;
    this.camera.updateProjectionMatrix();
    this.render();
  }

  /** Puts the model into the scene and shows it from the iso view. */
  showModel(records: MeshRecord[]): ModelInfo {
    const built = buildModel(records);
    this.model = built.group;
    this.scene.add(built.group);
    this.box = new Box3().setFromObject(built.group);
    this.fitToContainer();
    this.setView('iso', false);
    const size = this.box.isEmpty() ? new Vector3() : this.box.getSize(new Vector3());
    return { size: [size.x, size.y, size.z], triangles: built.triangles, parts: built.parts };
  }

  get animating(): boolean {
    return this.animation !== null;
  }

  setView(view: ViewName, animate: boolean): void {
    const placement = viewPlacement(this.box, view, this.camera.fov);
    if (!placement) return;
    this.stopAnimation();
    this.camera.near = placement.distance / 1000;
    this.camera.far = placement.distance * 100;
    this.camera.updateProjectionMatrix();
    if (!animate || this.host.reducedMotion()) {
      this.place(placement.target, placement.direction, placement.distance);
      return;
    }
    this.animate(placement);
  }

  private animate(to: ViewPlacement): void {
    const startTarget = this.controls.target.clone();
    const offset = this.camera.position.clone().sub(startTarget);
    const startLength = offset.length();
    const startDistance = startLength > 0 ? startLength : to.distance;
    const startDirection = startLength > 0 ? offset.normalize() : to.direction.clone();
    const started = this.host.now();
    this.container.dataset.animating = 'true';
    const step = () => {
      const p = Math.min(1, (this.host.now() - started) / VIEW_ANIMATION_MS);
      if (p >= 1) {
        this.stopAnimation();
        this.place(to.target, to.direction, to.distance);
        return;
      }
      const e = easeInOutCubic(p);
      this.place(
        startTarget.clone().lerp(to.target, e),
        directionBetween(startDirection, to.direction, e),
        startDistance + (to.distance - startDistance) * e,
      );
      this.animation = this.host.requestFrame(step);
    };
    this.animation = this.host.requestFrame(step);
  }

  readonly stopAnimation = () => {
    if (this.animation !== null) this.host.cancelFrame(this.animation);
    this.animation = null;
    delete this.container.dataset.animating;
  };

  private place(target: Vector3, direction: Vector3, distance: number): void {
    this.controls.target.copy(target);
    this.camera.position.copy(target).addScaledVector(direction, distance);
    this.controls.update();
    this.render();
  }

  setEdges(visible: boolean): void {
    this.model?.traverse((object) => {
      if (isEdges(object)) object.visible = visible;
    });
    this.render();
  }

  dispose(): void {
    this.stopAnimation();
    this.resizeWatch?.disconnect();
    this.controls.removeEventListener('change', this.render);
    this.controls.removeEventListener('start', this.stopAnimation);
    this.controls.dispose();
    if (this.model) disposeModel(this.model);
    this.model = null;
    this.renderer.dispose();
    this.renderer.forceContextLoss();
    this.renderer.domElement.remove();
  }
}
