// The picture on the page: the game's screen on the canvas, sized to the
// stage around it, and full screen, which shows the picture alone.
//
// The canvas holds the game's 320 x 200 pixels; the page sizes it on
// screen and the browser enlarges it without smoothing. The PC's monitor
// is 4:3, each pixel 1.2 times as tall as it is wide. Where whole device
// pixels per game pixel, across and down, keep that shape nearly (3 x 4,
// 4 x 5, 5 x 6, ...) and leave the picture at least 80 % of the widest
// 4:3 picture that fits, every game pixel is such a block; otherwise the
// picture is that widest one, its blocks a device pixel apart at most.
// With whole pixels chosen (the menu's "Whole pixels"), every game pixel is
// always such a block, the largest that fits, with borders around.

const kWidth = 320;
const kHeight = 200;

// The size on screen, in device pixels, for an area of `areaWidth` x
// `areaHeight` device pixels; `x` and `y` are device pixels per game pixel,
// `whole` where they are whole numbers.
export function pictureSize(areaWidth, areaHeight, wholeOnly = false) {
    let width = areaWidth;
    let height = areaWidth * 3 / 4;
    if (height > areaHeight) {
        height = areaHeight;
        width = areaHeight * 4 / 3;
    }
    for (let across = Math.floor(areaWidth / kWidth); across >= (wholeOnly ? 1 : 3); --across) {
        const down = Math.round(across * 1.2);
        if (kHeight * down > areaHeight) continue;
        if (!wholeOnly && kWidth * across < 0.8 * width) break;
        return { width: kWidth * across, height: kHeight * down, x: across, y: down, whole: true };
    }
    width = Math.max(1, Math.floor(width));
    height = Math.max(1, Math.floor(height));
    return { width, height, x: width / kWidth, y: height / kHeight, whole: false };
}

// The game's screen on `canvas`, kept at the size `stage` gives it; the
// scale in force and the count of screens shown go to `status` (window.plix).
export class Picture {
    // `settings`: the page's settings (wholePixels).
    constructor(stage, canvas, status, settings) {
        this.settings = settings;
        this.stage = stage;
        this.canvas = canvas;
        this.status = status;
        this.context = canvas.getContext('2d', { alpha: false });
        this.image = this.context.createImageData(kWidth, kHeight);
        const fit = () => this.fit();
        window.addEventListener('resize', fit);
        new ResizeObserver(fit).observe(stage);
        document.addEventListener('fullscreenchange', fit);
        this.fit();
    }

    fit() {
        const ratio = window.devicePixelRatio || 1;
        const size = pictureSize(Math.floor(this.stage.clientWidth * ratio),
                                 Math.floor(this.stage.clientHeight * ratio),
                                 this.settings.wholePixels);
        this.status.scale = { x: size.x, y: size.y, whole: size.whole };
        this.canvas.style.width = size.width / ratio + 'px';
        this.canvas.style.height = size.height / ratio + 'px';
    }

    // Shows the game's screen, 320 x 200 RGBA bytes.
    present(rgba) {
        this.image.data.set(rgba);
        this.context.putImageData(this.image, 0, 0);
        this.status.presents += 1;
    }
}

// Whether the browser can show an element in full screen.
export function canFullscreen() {
    const root = document.documentElement;
    return Boolean(root.requestFullscreen || root.webkitRequestFullscreen);
}

// The element in full screen, or null.
export function fullscreenElement() {
    return document.fullscreenElement || document.webkitFullscreenElement || null;
}

// Full screen on or off for `stage` (the picture alone, with its bar to
// leave it); `bar` shows while it lasts.
export function setFullscreen(stage, on) {
    if (on === (fullscreenElement() !== null)) return;
    if (!on) {
        (document.exitFullscreen || document.webkitExitFullscreen).call(document);
        return;
    }
    const request = stage.requestFullscreen || stage.webkitRequestFullscreen;
    const asked = request.call(stage, { navigationUI: 'hide' });
    if (asked && asked.catch) asked.catch(() => {});
}
