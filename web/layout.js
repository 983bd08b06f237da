// The picture on the page: the game's screen on the canvas, sized to the
// stage around it; the fullscreen button; the ☰ button that brings the
// controls up over the picture in a very small window.
//
// The canvas holds the game's 320 x 200 pixels; the page sizes it on
// screen and the browser enlarges it without smoothing. The PC's monitor
// is 4:3, each pixel 1.2 times as tall as it is wide. Where whole device
// pixels per game pixel, across and down, keep that shape nearly (3 x 4,
// 4 x 5, 5 x 6, ...) and leave the picture at least 80 % of the widest
// 4:3 picture that fits, every game pixel is such a block; otherwise the
// picture is that widest one, its blocks a device pixel apart at most.

const kWidth = 320;
const kHeight = 200;

// The size on screen, in device pixels, for an area of `areaWidth` x
// `areaHeight` device pixels; `x` and `y` are device pixels per game pixel,
// `whole` where they are whole numbers.
export function pictureSize(areaWidth, areaHeight) {
    let width = areaWidth;
    let height = areaWidth * 3 / 4;
    if (height > areaHeight) {
        height = areaHeight;
        width = areaHeight * 4 / 3;
    }
    for (let across = Math.floor(areaWidth / kWidth); across >= 3; --across) {
        const down = Math.round(across * 1.2);
        if (kHeight * down > areaHeight) continue;
        if (kWidth * across < 0.8 * width) break;
        return { width: kWidth * across, height: kHeight * down, x: across, y: down, whole: true };
    }
    width = Math.max(1, Math.floor(width));
    height = Math.max(1, Math.floor(height));
    return { width, height, x: width / kWidth, y: height / kHeight, whole: false };
}

// The game's screen on `canvas`, kept at the size `stage` gives it; the
// scale in force and the count of screens shown go to `status` (window.plix).
export class Picture {
    constructor(stage, canvas, status) {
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
                                 Math.floor(this.stage.clientHeight * ratio));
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

// The fullscreen button enters and leaves fullscreen; a browser without
// fullscreen gets no button.
export function offerFullscreen(button) {
    const root = document.documentElement;
    const fullscreenRequest = root.requestFullscreen || root.webkitRequestFullscreen;
    if (!fullscreenRequest) {
        button.hidden = true;
        return;
    }
    button.addEventListener('click', () => {
        if (document.fullscreenElement || document.webkitFullscreenElement) {
            (document.exitFullscreen || document.webkitExitFullscreen).call(document);
        } else {
            const asked = fullscreenRequest.call(root, { navigationUI: 'hide' });
            if (asked && asked.catch) asked.catch(() => {});
        }
    });
}

// The ☰ button opens and closes the controls over the picture (the style
// shows them so while `app` has the class menu-open).
export function offerMenu(app, menuButton) {
    menuButton.addEventListener('click', () => {
        const open = app.classList.toggle('menu-open');
        menuButton.setAttribute('aria-expanded', String(open));
    });
}
